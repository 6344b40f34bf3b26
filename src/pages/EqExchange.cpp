// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/EqExchange.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <memory>
#include <mutex>

#include "controls/ImageWrite.h"
#include "exchange/eq_export.h"
#include "exchange/eq_import.h"
#include "exchange/eq_text.h"
#include "pages/BiText.h"
#include "pages/EqFitDlg.h"
#include "pages/PageDlg.h"
#include "protocol/link_lock.h"
#include "response/curve_sets.h"

namespace t6::pages {
namespace {

// Carries out the requests of a graph's menu: import, fit, export, and saving the curve as a
// picture or a table. A handler attached to the graph receives each request, asks the user through
// the replaceable prompts, and works on the equaliser the graph shows at that moment. Import and
// fit both start from a snapshot of the records, let the user decide, and end in Apply, which
// writes the records, reports the step to the hook and refreshes page and graph. The export and
// save paths leave the model unchanged.
constexpr BiText kImportTitle{"导入EQ", "Import EQ"};
constexpr BiText kExportTitle{"导出EQ", "Export EQ"};
constexpr BiText kPngTitle{"保存曲线为PNG", "Save curve as PNG"};
constexpr BiText kCsvTitle{"保存曲线为CSV", "Save curve as CSV"};
constexpr BiText kTextFilter{"滤波器文本 (*.txt *.cfg);;所有文件 (*)", "Filter texts (*.txt *.cfg);;All files (*)"};
constexpr BiText kApply{"应用", "Apply"};
constexpr BiText kCancel{"取消", "Cancel"};
constexpr BiText kClose{"关闭", "Close"};
constexpr BiText kUnreadable{"无法读取文件：", "The file cannot be read: "};
constexpr BiText kNothingUsable{"此文本中没有可用于本均衡器的滤波器，未做任何更改。",
                                "No filter of this text fits the equaliser; nothing was changed."};
constexpr BiText kFilterUnreadable{"此文本中有无法读取的滤波器行，未做任何更改。",
                                   "A filter line of this text cannot be read; nothing was changed."};
constexpr BiText kFollowsLeft{
    "联动打开时此均衡器跟随左声道，请导入到左声道。",
    "This equaliser follows the left channel while they are linked; import into the left channel."};
constexpr BiText kImportStep{"导入EQ %1", "Import EQ %1"};
constexpr BiText kFitStep{"拟合EQ %1", "Fit EQ %1"};
constexpr BiText kFitFollowsLeft{
    "联动打开时此均衡器跟随左声道，请在左声道上拟合。",
    "This equaliser follows the left channel while they are linked; fit the left channel."};
constexpr BiText kNotWritten{"文件无法写入：", "The file cannot be written: "};

// Report dialog size in pixels: wide enough for a filter line and its result.
constexpr int kReportWidth = 900, kReportHeight = 460;

bool ReviewInDialog(QWidget* parent, const QString& title, const QString& report, bool canApply) {
    return CreateReportDialog(parent, title, report, canApply)->exec() == QDialog::Accepted;
}

ExchangePrompts DialogPrompts() {
    ExchangePrompts prompts;
    prompts.chooseOpen = [](QWidget* parent, const QString& title, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, title, {}, filter);
    };
    prompts.chooseSave = [](QWidget* parent, const QString& title, const QString& filter, const QString& suffix) {
        // A name without a suffix gets one: "curve" with suffix "txt" becomes "curve.txt", while
        // "curve.cfg" stays as typed.
        QString path = QFileDialog::getSaveFileName(parent, title, {}, filter);
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += "." + suffix;
        return path;
    };
    prompts.review = ReviewInDialog;
    prompts.tell = [](QWidget* parent, const QString& message) { QMessageBox::information(parent, {}, message); };
    prompts.fit = [](QWidget* parent, const exchange::EqualiserRecords& current,
                     const QString& title) -> std::optional<exchange::EqualiserRecords> {
        CEqFitDlg dialog(parent, current, title);
        // Acceptance alone is not enough: the result must also be present before `after` is read
        // from it. The records are returned by value because the dialog ends with this call.
        if (dialog.exec() != QDialog::Accepted || !dialog.Result()) return std::nullopt;
        return dialog.Result()->after;
    };
    return prompts;
}

// The hook lives in a function-local static, so it exists on first use whatever the initialisation
// order. It starts empty, and calling an empty std::function throws, so callers test it first.
std::function<void(const std::string&)>& ImportStepHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

// Writes a whole file or nothing.
bool WriteWhole(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and replaces the target in commit(). A failed open or a
    // short write skips commit(), and an existing file keeps its old contents.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// The page around a graph, which reloads its controls after an import.
CPageDlg* PageOf(QWidget* widget) {
    // The search starts at the widget itself and climbs to the nearest CPageDlg. It gives null
    // when no ancestor is one, so the caller must check.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* page = qobject_cast<CPageDlg*>(w)) return page;
    return nullptr;
}

// One handler belongs to one graph and is its QObject child, so it is deleted with the graph its
// reference points to. The class has no Q_OBJECT macro: connecting by member pointer works without
// it, but a lookup by this type would not, which is why AttachEqExchange searches by object name.
class EqExchangeHandler : public QObject {
public:
    explicit EqExchangeHandler(controls::CFStatic& graph) : QObject(&graph), m_graph(graph) {
        setObjectName(QStringLiteral("eqExchange"));
        connect(&graph, &controls::CFStatic::exchangeRequested, this, &EqExchangeHandler::Handle);
    }

private:
    void Handle(controls::GraphRequest request) {
        switch (request) {
            case controls::GraphRequest::ImportEq: Import(); break;
            case controls::GraphRequest::FitEq: Fit(); break;
            case controls::GraphRequest::ExportEq: Export(); break;
            case controls::GraphRequest::SaveCurvePng: SavePng(); break;
            case controls::GraphRequest::SaveCurveCsv: SaveCsv(); break;
        }
    }

    EqChannel Channel() const { return m_graph.SetIndex(); }
    QString Title() const { return QString::fromUtf8(exchange::NameOfEqualiser(Channel()).data()); }
    ExchangePrompts& Prompts() const { return TheExchangePrompts(); }

    // Copies the records under the link lock, which is released on return, so callers can keep a
    // dialog open over the copy. An empty result makes the callers stop without a message.
    std::optional<exchange::EqualiserRecords> Current() const {
        std::lock_guard lock(LinkLock());
        return exchange::ReadEqualiser(TheModel().image, Channel());
    }

    void Import() {
        const QString path = Prompts().chooseOpen(&m_graph, Pick(kImportTitle), Pick(kTextFilter));
        if (path.isEmpty()) return;
        std::vector<std::uint8_t> bytes;
        std::string error;
        exchange::ParseOptions options;
        // Channel() indexes the table of equaliser names, so the graph must be showing one of the
        // equalisers listed there.
        options.channelNames = exchange::EqualiserNames()[std::size_t(Channel())].channelNames;
        options.chinese = TheModel().uiChinese;
        exchange::ParseResult parsed;
        // A failed read and a failed parse both end in parsed.error, so the single check below
        // covers them. This relies on a default ParseResult having `ok` false. encodeName turns
        // the path into the platform's 8-bit file name form.
        if (exchange::ReadTextSource(QFile::encodeName(path).toStdString(), bytes, error, options.chinese))
            parsed = exchange::ParseEqBytes(bytes, options);
        else
            parsed.error = error;
        if (!parsed.ok) return Prompts().tell(&m_graph, Pick(kUnreadable) + QString::fromStdString(parsed.error));
        {
            // An equaliser with a leader takes its values from that leader, so the import stops
            // before any plan is made.
            std::lock_guard lock(LinkLock());
            if (exchange::LeaderOf(TheModel().image, Channel())) return Prompts().tell(&m_graph, Pick(kFollowsLeft));
        }
        const std::optional<exchange::EqualiserRecords> current = Current();
        if (!current) return;
        // The plan is worked out against the snapshot and changes nothing yet; plan.after reaches
        // the model only through Apply, once the report is accepted.
        const exchange::ImportPlan plan = exchange::PlanImport(parsed.text, *current, options.chinese);
        QString report = QString::fromStdString(exchange::FormatReport(plan, Title().toStdString()));
        // As the command-line tool: a filter line that cannot be read leaves
        // the report unable to say what the import loses.
        if (!plan.Writes()) {
            // A plan that writes nothing has two causes, and the reason is put above the report.
            // With canApply false there is nothing to accept, so the answer is ignored.
            const QString why = Pick(plan.Refused() ? kFilterUnreadable : kNothingUsable);
            Prompts().review(&m_graph, Pick(kImportTitle), why + "\n\n" + report, false);
            return;
        }
        if (!Prompts().review(&m_graph, Pick(kImportTitle), report, true)) return;
        Apply(plan.after, kImportStep);
    }

    // The leader is checked before the dialog opens, so the user doesn't set up a fit that could
    // not be applied here. A cancelled fit returns no records and leaves the model as it was.
    void Fit() {
        {
            std::lock_guard lock(LinkLock());
            if (exchange::LeaderOf(TheModel().image, Channel())) return Prompts().tell(&m_graph, Pick(kFitFollowsLeft));
        }
        const std::optional<exchange::EqualiserRecords> current = Current();
        if (!current) return;
        const std::optional<exchange::EqualiserRecords> fitted = Prompts().fit(&m_graph, *current, Title());
        if (fitted) Apply(*fitted, kFitStep);
    }

    // The records written as one step of the window's history.
    void Apply(const exchange::EqualiserRecords& records, const BiText& stepName) {
        // The order matters: the records are written first, so that the hook, the page's reload
        // and the redraw all see the new values.
        ApplyEqImport(Channel(), records);
        if (ImportStepHook()) ImportStepHook()(Pick(stepName).arg(Title()).toStdString());
        if (CPageDlg* page = PageOf(&m_graph)) page->UpdateFromImage();
        m_graph.Redraw(-1, true);
    }

    void Export() {
        // The snapshot is taken before the file dialog, so the text holds the values as they were
        // when the export was requested.
        const std::optional<exchange::EqualiserRecords> current = Current();
        if (!current) return;
        const QString path = Prompts().chooseSave(&m_graph, Pick(kExportTitle), Pick(kTextFilter), "txt");
        if (path.isEmpty()) return;
        const exchange::ExportedText exported =
            exchange::ExportEqText(*current, Title().toStdString(), TheModel().uiChinese);
        if (!WriteWhole(path, QByteArray::fromStdString(exported.text)))
            return Prompts().tell(&m_graph, Pick(kNotWritten) + path);
        QString warnings;
        // Warnings are told once the file is written; they do not stop the export. trimmed() drops
        // the newline after the last one.
        for (const std::string& warning : exported.warnings) warnings += QString::fromStdString(warning) + "\n";
        if (!warnings.isEmpty()) Prompts().tell(&m_graph, warnings.trimmed());
    }

    void SavePng() {
        const QString path = Prompts().chooseSave(&m_graph, Pick(kPngTitle), QStringLiteral("PNG (*.png)"), "png");
        if (path.isEmpty()) return;
        // grab() renders the widget itself, so the picture has the graph's current size and look.
        if (!m_graph.grab().save(path, "PNG")) Prompts().tell(&m_graph, Pick(kNotWritten) + path);
    }

    void SaveCsv() {
        CKTVEQ* set = m_graph.ShownSet();
        if (!set) return;
        const QString path = Prompts().chooseSave(&m_graph, Pick(kCsvTitle), QStringLiteral("CSV (*.csv)"), "csv");
        if (path.isEmpty()) return;
        DbCurve db;
        // The curve is summed after the dialog closes, so unlike the text export the table holds
        // the curve as it is at saving time.
        set->SumDb(db);
        if (!WriteWhole(path, QByteArray::fromStdString(exchange::CurveCsv(db))))
            Prompts().tell(&m_graph, Pick(kNotWritten) + path);
    }

    controls::CFStatic& m_graph;
};

}  // namespace

// The dialog has two possible owners, the returned pointer and the Qt parent. The pointer must be
// released before the parent is destroyed, or the dialog would be deleted twice.
std::unique_ptr<QDialog> CreateReportDialog(QWidget* parent, const QString& title, const QString& report,
                                            bool canApply) {
    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setWindowTitle(title);
    dialog->resize(kReportWidth, kReportHeight);
    auto* layout = new QVBoxLayout(dialog.get());
    auto* text = new QPlainTextEdit(report, dialog.get());
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(dialog.get());
    // Without canApply there is no button in the accept role, so no button can end the dialog as
    // accepted and ReviewInDialog reports false.
    if (canApply) {
        buttons->addButton(Pick(kApply), QDialogButtonBox::AcceptRole);
        buttons->addButton(Pick(kCancel), QDialogButtonBox::RejectRole);
    } else {
        buttons->addButton(Pick(kClose), QDialogButtonBox::RejectRole);
    }
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    layout->addWidget(buttons);
    return dialog;
}

// One set of prompts serves all graphs; it is returned by reference so that assigning to it, or to
// one of its members, changes what the next request uses.
ExchangePrompts& TheExchangePrompts() {
    static ExchangePrompts prompts = DialogPrompts();
    return prompts;
}

void UseDialogPrompts() { TheExchangePrompts() = DialogPrompts(); }

void ApplyEqImport(EqChannel channel, const exchange::EqualiserRecords& records) {
    // This is the image write from controls, not the file helper of the same name above. When it
    // reports that nothing was written, the curve set is left alone.
    const bool written =
        controls::WriteWhole([&] { return exchange::WriteEqualiser(TheModel().image, channel, records); });
    if (!written) return;
    CKTVEQ* set = TheCurveSets().ByEqChannel(channel);
    if (!set) return;
    // The sections stay bound to the same records; binding them again makes
    // them read the new bytes.
    for (int i = 0; i < set->GetSize(); ++i) {
        CFilter& section = *set->GetAt(i);
        // A section is bound to a band or to a crossover side; one bound to neither is skipped.
        if (section.Band())
            section.SetBand(section.Band());
        else if (section.Crossover())
            section.SetCrossover(section.Crossover());
    }
}

void SetImportStepHook(std::function<void(const std::string& stepName)> hook) { ImportStepHook() = std::move(hook); }

// Calling this again for the same graph does nothing, because the named child is found. Direct
// children alone are searched, so a handler deeper in the tree does not count. The new handler
// needs no stored pointer, as the graph owns it.
void AttachEqExchange(controls::CFStatic& graph) {
    if (graph.findChild<QObject*>(QStringLiteral("eqExchange"), Qt::FindDirectChildrenOnly)) return;
    new EqExchangeHandler(graph);
}

}  // namespace t6::pages
