// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LinkStatus.h"

#include "app/LanguageTexts.h"

namespace t6::app {

namespace {

// Turns what the caller knows of the link into display text and port list entries, keeping no
// state of its own; PortText labels the found ports for ChooserEntries, and fixed wording comes
// through Pick in the language shown.
QString PortText(const PortChoice& port) {
    const QString target = QString::fromStdString(port.target);
    // An empty name, or one equal to the target, would only repeat the path, so the target then
    // stands alone.
    QString text = port.name.empty() || port.name == port.target
                       ? target
                       : QString::fromStdString(port.name) + QStringLiteral(" — ") + target;
    // A bridge's path already is its place on the bus.
    if (!port.location.empty() && port.target.find(port.location) == std::string::npos)
        text += QStringLiteral(" (") + Pick(text::kUsbLocation).arg(QString::fromStdString(port.location)) +
                QStringLiteral(")");
    return text;
}

}  // namespace

QString LinkStatusText(LinkPhase phase, bool connected, const LinkProgress& progress, const QString& modeText) {
    // A phase whose condition fails breaks out to the settled text at the end, so Searching
    // without a connection reads as off line.
    switch (phase) {
        case LinkPhase::Searching:
            if (connected) return Pick(text::kSearching);
            break;
        case LinkPhase::Reconnecting: return Pick(text::kReconnecting);
        case LinkPhase::Reading:
            // Step 5 of 24 shows the count; 24 of 24, or the default 0 of 0, falls through to the
            // mode text.
            if (connected && progress.step < progress.steps)
                return Pick(progress.reading ? text::kReadingUnit : text::kTransferring)
                    .arg(progress.step)
                    .arg(progress.steps);
            break;
        case LinkPhase::Lost:
            if (!connected) return Pick(text::kUnitLost);
            break;
        case LinkPhase::Idle:
        case LinkPhase::Online:
        case LinkPhase::Failed: break;
    }
    return connected ? modeText : Pick(text::kOffLine);
}

QString WaitingText(int waiting, bool unitEverRead) {
    // Zero and negative counts are treated alike.
    if (waiting <= 0) return unitEverRead ? Pick(text::kAllOnUnit) : QString();
    if (waiting == 1) return Pick(text::kOneChangeWaiting);
    return Pick(text::kChangesWaiting).arg(waiting);
}

std::vector<ChooserEntry> ChooserEntries(const FoundPorts& found, const LinkTarget& last) {
    std::vector<ChooserEntry> entries;
    for (const auto& [link, ports] : found) {
        for (const PortChoice& port : ports)
            entries.push_back({ChooserEntry::Kind::Port, PortText(port), {link, port.target}});
    }
    // Must come before the search entry is added, after which the list is never empty.
    if (entries.empty()) entries.push_back({ChooserEntry::Kind::NoPort, Pick(text::kNoPortFound), {}});
    entries.push_back({ChooserEntry::Kind::SearchAll, Pick(text::kSearchAll), {}});
    // Not compared with the ports found, so the same target can appear twice.
    if (!last.Empty())
        entries.push_back(
            {ChooserEntry::Kind::LastPort, Pick(text::kLastPort).arg(QString::fromStdString(last.target)), last});
    return entries;
}

}  // namespace t6::app
