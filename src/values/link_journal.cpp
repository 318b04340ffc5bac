/*
 * Builds journal entries from link status changes and from the outcomes of commands. The functions
 * only fill an entry in and leave storing it to the caller. Neither sets a time, so the journal
 * stamps the entry when it is recorded.
 */
#include "values/link_journal.h"

#include "common/outcome.h"
#include "values/speed_setpoint.h"
#include "values/traffic_text.h"

namespace vdx {

std::optional<JournalEntry> linkStatusEntry(const LinkStatus& status, int station, const QString& model) {
    JournalEntry e;
    e.port = status.port;
    e.station = station;
    e.model = model;
    // A new entry starts as JournalEvent::Write, so each phase that yields an entry must set its
    // own event. Waiting yields none.
    switch (status.phase) {
        case LinkPhase::Waiting: return std::nullopt;
        case LinkPhase::Opened:
            e.event = JournalEvent::LinkOpened;
            e.outcome = QStringLiteral("ok");
            break;
        case LinkPhase::OpenFailed:
            e.event = JournalEvent::LinkNotOpened;
            // The fallback word keeps a failed open from being recorded with an empty outcome.
            e.outcome = status.error.isEmpty() ? QStringLiteral("failed") : status.error;
            break;
        case LinkPhase::Lost:
            e.event = JournalEvent::LinkLost;
            e.outcome = QStringLiteral("port lost");
            break;
        case LinkPhase::Restored:
            e.event = JournalEvent::LinkRestored;
            e.outcome = QStringLiteral("ok");
            break;
    }
    return e;
}

JournalEntry commandEntry(const CommandOutcome& outcome, const QString& port, int station, const QString& model) {
    JournalEntry e;
    e.port = port;
    e.station = station;
    e.model = model;
    e.event = JournalEvent::Command;
    e.target = registerText(outcome.address);
    switch (outcome.kind) {
        case CommandKind::Control:
            // The numbered text stays when no button has this command value; otherwise the
            // button's name replaces it.
            e.code = QStringLiteral("COMMAND %1").arg(outcome.value);
            for (const ControlButton& b : kControlButtons)
                if (static_cast<uint16_t>(b.command) == outcome.value)
                    e.code = QString::fromLatin1(b.name);
            e.after = QString::number(outcome.value);
            break;
        case CommandKind::Setpoint:
            e.code = QStringLiteral("SETPOINT");
            // The setpoint is signed, so the 16 bits are reinterpreted before printing: 60536
            // (0xEC78) is recorded as -5000. The other kinds print the value as it stands.
            e.after = QString::number(static_cast<int16_t>(outcome.value));
            break;
        case CommandKind::Value:
            e.code = registerText(outcome.address);
            e.after = QString::number(outcome.value);
            break;
    }
    const int retries = outcome.result.retries;
    if (outcome.result.ok()) {
        e.outcome = QStringLiteral("ok");
    } else {
        e.outcome = failureWords(outcome.result);
        // Retries are told only for a failure; a command that succeeded after some is recorded as
        // plain "ok".
        if (retries > 0)
            e.outcome +=
                retries == 1 ? QStringLiteral(" after 1 retry") : QStringLiteral(" after %1 retries").arg(retries);
    }
    return e;
}

}  // namespace vdx
