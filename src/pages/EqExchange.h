// SPDX-License-Identifier: GPL-3.0-or-later
// The page side of the EQ graph's menu, for every page that shows a graph:
// Import EQ... (a correction tool's filter text, shown as a report before
// anything changes), Fit to a measurement... (EqFitDlg.h: the equaliser
// fitted to a measured level, shown before it applies), Export EQ... (the
// shown equaliser as such a text),
// Save curve as PNG... and Save curve as CSV....
//
// SetUpGraph attaches it to each graph, so every page's graph offers it.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "controls/CFStatic.h"
#include "exchange/equaliser.h"
#include "model/model.h"

class QDialog;
class QWidget;

namespace t6::pages {

// How the exchange asks the user. The program uses Qt's dialogs; tests put
// scripted answers here.
struct ExchangePrompts {
    // A file to read, or empty when the user cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& filter)> chooseOpen;
    // A file to write (its suffix added when the user typed none), or empty.
    std::function<QString(QWidget* parent, const QString& title, const QString& filter, const QString& suffix)>
        chooseSave;
    // Shows an import report; true when the user applies it. Without
    // `canApply` the report can only be closed.
    std::function<bool(QWidget* parent, const QString& title, const QString& report, bool canApply)> review;
    // A message with an OK button.
    std::function<void(QWidget* parent, const QString& message)> tell;
    // The fit dialog for `current`; the fitted records when the user applies
    // them, nothing when they cancel.
    std::function<std::optional<exchange::EqualiserRecords>(QWidget* parent, const exchange::EqualiserRecords& current,
                                                            const QString& title)>
        fit;
};

// The dialog that shows an import report: the report in a fixed-width
// font, Apply and Cancel (or Close alone without `canApply`).
std::unique_ptr<QDialog> CreateReportDialog(QWidget* parent, const QString& title, const QString& report,
                                            bool canApply);

// The prompts in use; they start as the Qt dialogs.
ExchangePrompts& TheExchangePrompts();
// Back to the Qt dialogs.
void UseDialogPrompts();

// An import's (or a fit's) one step: the equaliser's band and crossover records replaced
// together under the link lock (the change detector never sees half of
// it), and its curve set recomputed. A later undo takes back exactly this.
void ApplyEqImport(EqChannel channel, const exchange::EqualiserRecords& records);

// Told right after an import or a fit was applied, with a name for that
// step in the language shown ("Import EQ musicL", "Fit EQ musicL"). The window's edit history records the
// import there as one step under that name.
void SetImportStepHook(std::function<void(const std::string& stepName)> hook);

// Makes `graph`'s menu requests work on the equaliser the graph shows; once per graph.
void AttachEqExchange(controls::CFStatic& graph);

}  // namespace t6::pages
