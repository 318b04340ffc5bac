/*
 * Moves the remembered settings between one global set and the live windows, in both directions. A
 * change goes into values() and is then saved as a whole. The monitor slots and the trend's
 * signals each have a pending flag, because their saved choice can be applied only once a model
 * table with monitor items is active. Until the slots have been applied, closing the program
 * leaves the saved ones untouched.
 */
#include "app/remembered.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "app/drive_view.h"
#include "app/gui_page.h"
#include "common/language.h"
#include "link/line_choices.h"
#include "models/catalogue.h"
#include "ui/file_folders.h"
#include "ui/gui_control.h"
#include "ui/gui_list.h"
#include "ui/gui_setform.h"
#include "ui/trend_window.h"

namespace vdx {

namespace {
Remembered* current = nullptr;

// The part of the window that must be on a screen for its place to be taken.
constexpr int kVisibleWidth = 200;
constexpr int kVisibleHeight = 60;
}  // namespace

// store_ is declared before values_, so it is already built when load() runs in the initializer
// list.
Remembered::Remembered(QString path) : store_(std::move(path)), values_(store_.load()) {}

Remembered* remembered() {
    return current;
}

// The set stays the caller's. The handlers below keep its address, so call this with null before
// the set is destroyed.
void setRemembered(Remembered* settings) {
    current = settings;
    if (settings == nullptr) {
        setDialogFolderMemory({});
        setParameterFileUsed(nullptr);
        return;
    }
    setDialogFolderMemory({[settings](FileFolder f) { return settings->values().folder(f); },
                           [settings](FileFolder f, const QString& file) {
                               settings->values().rememberFolderOf(f, file);
                               settings->save();
                           }});
    setParameterFileUsed([settings](const QString& path) {
        // Made absolute so that the entry still finds the file when the program is started from
        // another folder.
        settings->values().recent.add(QFileInfo(path).absoluteFilePath());
        settings->save();
    });
}

void applyRememberedLanguage(const LaunchOptions& options) {
    if (current == nullptr)
        return;
    // Kept in a named variable because the string_view below points into its bytes.
    const QByteArray kept = current->values().language.toLatin1();
    if (options.language.isEmpty() && !kept.isEmpty())
        setLanguage(std::string_view(kept.constData(), static_cast<std::size_t>(kept.size())));
    const QString inUse = QString::fromLatin1(VDX_language.data(), static_cast<qsizetype>(VDX_language.size()));
    // Saves only on a difference, so that a start in the same language does not write the file.
    if (current->values().language != inUse) {
        current->values().language = inUse;
        current->save();
    }
}

void applyRememberedPort(PortSetWindow& form, bool commandLinePorts) {
    if (current == nullptr)
        return;
    const RememberedPort& port = current->values().port;
    if (!commandLinePorts && !port.address.isEmpty())
        form.selectPort(port.address);
    // Address keeps its default here; the port itself was chosen by selectPort above.
    Modbusinis line;
    line.BaudRate = port.baudRate;
    line.DataBits = port.dataBits;
    line.Parity = port.parity;
    line.StopBits = port.stopBits;
    line.InverterAddress = static_cast<uint8_t>(port.station);
    form.selectLine(line);
    if (!port.model.isEmpty())
        form.selectModel(port.model);
    form.setLinkOptions(port.responseTimeout, port.retries, port.readBlock);
}

void rememberPortChoice(const PortSetChoice& choice) {
    if (current == nullptr)
        return;
    RememberedPort& port = current->values().port;
    // Without a port the last address stays remembered, while the model and the line settings are
    // still taken from the choice.
    if (choice.hasPort)
        port.address = choice.address;
    port.baudRate = choice.baudRate;
    port.dataBits = choice.dataBits;
    port.parity = choice.parity;
    port.stopBits = choice.stopBits;
    port.station = choice.inverterAddress;
    port.model = choice.model;
    port.responseTimeout = choice.responseTimeout;
    port.retries = choice.retries;
    port.readBlock = choice.readBlock;
    current->save();
}

void applyRememberedWindow(QWidget& window) {
    if (current == nullptr)
        return;
    if (const std::optional<QPoint> at = current->values().position) {
        // A rectangle of 200 by 60 at the saved corner must lie wholly inside one screen's
        // available area. With a single screen from 0 to 1919, a saved x of 1800 would need pixels
        // up to 1999, so the window is not moved.
        const QRect needed(*at, QSize(kVisibleWidth, kVisibleHeight));
        const QList<QScreen*> screens = QGuiApplication::screens();
        if (std::any_of(screens.begin(), screens.end(),
                        [&](const QScreen* s) { return s->availableGeometry().contains(needed); }))
            window.move(*at);
    }
    Gui_page_SetVisitble(current->values().page);
}

void applyRememberedSlots() {
    // While the table has no monitor items the flag stays set, so a later call can still apply the
    // slots.
    if (current == nullptr || !current->slotsPending || VDX_data_main.VDX_display.empty())
        return;
    current->slotsPending = false;
    for (std::size_t i = 0; i < data_display_s.size(); ++i) {
        QComboBox* box = data_display_s[i].set;
        const std::optional<RememberedSlot>& slot = current->values().monitorSlots[i];
        if (box == nullptr || !slot)
            continue;
        // The item is looked up in the current table, since another model may have it elsewhere or
        // not at all. In that case the box keeps its choice.
        if (const std::optional<int> index = monitorIndexOf(VDX_data_main.VDX_display, *slot);
            index && *index < box->count())
            box->setCurrentIndex(*index);
    }
}

void rememberSlots() {
    if (current == nullptr)
        return;
    // A slot without a box, or with nothing selected (index -1), keeps what was remembered for it.
    // The others store both the item's data and its position, which monitorIndexOf is given later
    // to find the item again.
    for (std::size_t i = 0; i < data_display_s.size(); ++i) {
        const QComboBox* box = data_display_s[i].set;
        if (box != nullptr && box->currentIndex() >= 0)
            current->values().monitorSlots[i] =
                RememberedSlot{static_cast<uint16_t>(box->currentData().toUInt()), box->currentIndex()};
    }
    current->save();
}

void wireRememberedSlots() {
    // QComboBox sends `activated` for the user's choices only, not for setCurrentIndex, so
    // applying the saved slots does not write them back.
    for (const data_display& slot : data_display_s)
        if (slot.set != nullptr)
            QObject::connect(slot.set, &QComboBox::activated, slot.set, [](int) { rememberSlots(); });
}

void applyRememberedTrendSignals(TrendWindow& window) {
    if (current == nullptr)
        return;
    // The handler looks at the global set again on each call, because the set may be gone while
    // the window still lives.
    window.setChoiceChanged([](const std::vector<uint16_t>& addresses) {
        if (current == nullptr)
            return;
        current->values().trendSignals = addresses;
        current->save();
    });
    if (!current->trendPending || VDX_data_main.VDX_display.empty())
        return;
    // Cleared even when no signals were kept: the one chance is used up by the first table that
    // offers items.
    current->trendPending = false;
    const std::optional<std::vector<uint16_t>>& kept = current->values().trendSignals;
    if (!kept)
        return;
    // Taken before choose() changes the selection, so that it can be put back.
    const std::vector<uint16_t> before = window.chosenAddresses();
    window.choose(*kept);
    // A model that offers none of them keeps its default signals.
    if (window.chosenAddresses().empty() && !kept->empty())
        window.choose(before);
}

void rememberAtClose(const QWidget& window) {
    if (current == nullptr)
        return;
    RememberedSettings& values = current->values();
    // For a top-level window pos() includes the frame, as move() does, so saving and restoring do
    // not shift the window.
    values.position = window.pos();
    values.page = pageState.controlPageVisible() ? 1 : 2;
    values.language = QString::fromLatin1(VDX_language.data(), static_cast<qsizetype>(VDX_language.size()));
    // The slots are what the user left them at, once a model was active.
    if (!current->slotsPending)
        rememberSlots();
    // Needed although rememberSlots saves too, because that call is skipped while the slots are
    // pending.
    current->save();
}

}  // namespace vdx
