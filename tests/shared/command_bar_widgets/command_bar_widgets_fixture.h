/*
 * Puts a command bar with ten sample actions into a real window, waits until its layout has come
 * to rest, and turns what is visible into a string that a test can compare. A test keeps a LightUi
 * alive, passes the list from documentActions() to a BarWindow, calls settle() and then reads
 * barText(). Commands leave their trace in the string list given to documentActions(), which the
 * actions hold by pointer, so that list must outlive them.
 */
#pragma once

#include <QBoxLayout>
#include <QComboBox>
#include <QCursor>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "core/components/widgets/compact_switch.h"
#include "core/scope/resettable_provider_scope.h"
#include "core/theme/ui/ui_context.h"
#include "core/time/app_time.h"
#include "core/widgets/elided_label.h"
#include "shared/controls/command_bar/super_command_bar_controller.h"
#include "shared/controls/command_bar/widgets/command_bar_button.h"
#include "shared/controls/command_bar/widgets/overflow_menu_button.h"
#include "shared/controls/command_bar/widgets/super_commandbar.h"
#include "shared/controls/command_bar/widgets/super_commandbar_item.h"

// A documents-like bar with one action of every kind, and helpers that read
// a bar back as a user sees it.
namespace command_bar_widgets {

// The UI context the widgets read theme and texts from: light, German.
struct LightUi {
    // Must stay declared before context: members are built in declaration order and destroyed in
    // reverse, so the scopes exist whenever the context built on them does.
    orv::ResettableProviderScope scopes;
    orv::UiContext context{scopes, orv::UiContext::Options{true, orv::Brightness::light}};

    LightUi() { orv::AppTime::initialize(); }
};

// Kept for a look when ORV_SCREENSHOT_DIR names a folder.
inline void saveScreenshot(const QImage& image, const QString& name) {
    // An unset variable and an empty one both read as an empty array, and then nothing is written.
    // QImage::save() creates no folders, so the named one has to exist already.
    if (const QByteArray dir = qgetenv("ORV_SCREENSHOT_DIR"); !dir.isEmpty())
        image.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Each value is the key of exactly one action in documentActions(), in the same order.
enum class DocKey { create, upload, edit, remove, alerts, view, count, activeOnly, date, settings };

using Controller = orv::SuperCommandBarController<DocKey>;

// Every command appends what it did to log.
inline QList<orv::SuperCommandbarAction> documentActions(QStringList* log) {
    using namespace orv;
    // The returned command owns a copy of its text but only the pointer to the log, so it can run
    // long after documentActions() has returned, as long as the log still exists.
    const auto note = [log](const QString& what) { return [log, what] { log->append(what); }; };
    // Create, alerts and date set no priority, remove and settings always overflow, and the other
    // five may overflow by weight, from count at 20 up to upload at 500. Remove is disabled
    // although it has a command, and alerts hides its text and carries a badge of 100. The
    // designated initializers must follow the declaration order of the struct's fields. Choices
    // log their id, so split item 2 of upload gives "upload:2".
    return {
        {.key = DocKey::create,
         .icon = QStringLiteral("add"),
         .label = QStringLiteral("Neu"),
         .onPressed = note(QStringLiteral("create")),
         .order = 10,
         .isPrimary = true},
        {.key = DocKey::upload,
         .icon = QStringLiteral("upload_file"),
         .label = QStringLiteral("Hochladen"),
         .onPressed = note(QStringLiteral("upload")),
         .type = CommandBarActionType::flyoutButton,
         .priority = CommandBarPriority::sometimesOverflow,
         .weight = 500,
         .order = 20,
         .splitItems = {{1, QStringLiteral("Datei"), QStringLiteral("description")},
                        {2, QStringLiteral("Ordner"), QStringLiteral("folder")}},
         .onSplitItemSelected = [log](int id) { log->append(QStringLiteral("upload:%1").arg(id)); }},
        {.key = DocKey::edit,
         .icon = QStringLiteral("edit"),
         .label = QStringLiteral("Bearbeiten"),
         .onPressed = note(QStringLiteral("edit")),
         .priority = CommandBarPriority::sometimesOverflow,
         .weight = 300,
         .order = 30,
         .canCollapseToIcon = true},
        {.key = DocKey::remove,
         .icon = QStringLiteral("delete_outlined"),
         .label = QStringLiteral("Löschen"),
         .onPressed = note(QStringLiteral("remove")),
         .priority = CommandBarPriority::alwaysOverflow,
         .order = 40,
         .isEnabled = false,
         .canCollapseToIcon = true},
        {.key = DocKey::alerts,
         .icon = QStringLiteral("notifications"),
         .label = QStringLiteral("Hinweise"),
         .onPressed = note(QStringLiteral("alerts")),
         .showTextOnCommandbar = false,
         .order = 50,
         .badgeCount = 100},
        {.key = DocKey::view,
         .icon = QStringLiteral("circle"),
         .label = QStringLiteral("Ansicht"),
         .type = CommandBarActionType::dropdown,
         .alignment = CommandBarSectionAlignment::center,
         .priority = CommandBarPriority::sometimesOverflow,
         .weight = 200,
         .order = 60,
         .dropdownItems = {{1, QStringLiteral("Liste"), QStringLiteral("view_list")},
                           {2, QStringLiteral("Kacheln"), QStringLiteral("grid_view")}},
         .dropdownSelectedId = 1,
         .onDropdownChanged = [log](int id) { log->append(QStringLiteral("view:%1").arg(id)); }},
        {.key = DocKey::count,
         .icon = QStringLiteral("circle"),
         .label = QStringLiteral("12 Dokumente"),
         .type = CommandBarActionType::text,
         .alignment = CommandBarSectionAlignment::center,
         .priority = CommandBarPriority::sometimesOverflow,
         .weight = 20,
         .order = 65},
        {.key = DocKey::activeOnly,
         .icon = QStringLiteral("circle"),
         .label = QStringLiteral("Nur aktive"),
         .type = CommandBarActionType::toggleSwitch,
         .alignment = CommandBarSectionAlignment::right,
         .priority = CommandBarPriority::sometimesOverflow,
         .weight = 50,
         .order = 70,
         .onToggleChanged = [log](bool on) { log->append(QStringLiteral("activeOnly:%1").arg(on)); }},
        {.key = DocKey::date,
         .icon = QStringLiteral("calendar_today"),
         .label = QStringLiteral("14. Mai 2025"),
         .type = CommandBarActionType::datePicker,
         .alignment = CommandBarSectionAlignment::right,
         .order = 80,
         .onDatePicked =
             [log](const QDateTime& date) {
                 // ISODate on a QDateTime writes the time as well: local midnight on 14 May 2025
                 // becomes "date:2025-05-14T00:00:00".
                 log->append(QStringLiteral("date:") + date.toString(Qt::ISODate));
             }},
        {.key = DocKey::settings,
         .icon = QStringLiteral("settings"),
         .label = QStringLiteral("Einstellungen"),
         .onPressed = note(QStringLiteral("settings")),
         .priority = CommandBarPriority::alwaysOverflow,
         .order = 90},
    };
}

// A window holding one bar in its template, as a module shows it.
struct BarWindow {
    // Declared before window so that it is destroyed after it: the bar inside the window works
    // with a pointer to this controller.
    Controller controller;
    QWidget window;
    // Not owned here: adding the frame to the layout makes it a child of window, which deletes it.
    orv::ContentCommandBarTemplate* frame = nullptr;
    orv::SuperCommandbar* bar = nullptr;

    // The controller announces once that every item was measured.
    QSignalSpy measured{&controller, &orv::StateHolder::changed};

    // The spy on the controller is a member with an initializer, so it is already listening when
    // this body starts, and no announcement made from here on is missed.
    BarWindow(QList<orv::SuperCommandbarAction> actions, int width, int height = 120) {
        controller.setActions(std::move(actions));
        window.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        bar = new orv::SuperCommandbar(&controller);
        frame = new orv::ContentCommandBarTemplate(bar);
        column->addWidget(frame);
        // The stretch takes the height left over, which holds the bar at the top and leaves an
        // empty strip at the bottom where settle() can park the pointer.
        column->addStretch(1);
        // Sized before it is shown, so that the first layout on screen already works with the
        // width under test.
        window.resize(width, height);
        window.show();
    }
};

// Waits until every item was measured and the layouts that follow ran,
// with the pointer off the bar.
[[nodiscard]] inline bool settle(BarWindow& w) {
    // Five pixels above the bottom edge, y = 115 at the default height of 120.
    QCursor::setPos(w.window.mapToGlobal(QPoint(w.window.width() / 2, w.window.height() - 5)));
    // The spy has counted since the window was built, so an announcement made before this call is
    // enough, and a second settle() on the same window does not wait for a new one. Either wait
    // gives up after Qt's default timeout, which yields false.
    if (!QTest::qWaitForWindowExposed(&w.window) || !QTest::qWaitFor([&] { return !w.measured.isEmpty(); }))
        return false;
    // Layouts are debounced by 20 ms; a quiet spell of 200 ms means done.
    QSignalSpy published(w.controller.actionsNotifier(), &orv::StateHolder::changed);
    // Each pass forgets earlier publications and waits a full 200 ms, so a layout published 150 ms
    // into the first pass causes a second one, and the call returns after about 400 ms.
    do {
        published.clear();
        QTest::qWait(200);
    } while (!published.isEmpty());
    return true;
}

// How an item reads on screen: a label, "[tooltip]" for an icon button,
// "<choice>" for a dropdown, "label~on" for a switch.
inline QString itemText(const orv::SuperCommandbarItem* item) {
    if (const orv::CommandBarButton* button = item->button())
        return button->labelShown() ? button->text()
                                    : QLatin1Char('[') + button->toolTip() + QLatin1Char(']');
    if (const QComboBox* dropdown = item->dropdown())
        return QLatin1Char('<') + dropdown->currentText() + QLatin1Char('>');
    // Has to be asked before the plain label: a switch can have a label too, and the label check
    // alone would lose its state. Without a label only "~on" or "~off" remains.
    if (const orv::CompactSwitch* toggle = item->toggle()) {
        return (item->label() ? item->label()->text() : QString()) +
               (toggle->value() ? QStringLiteral("~on") : QStringLiteral("~off"));
    }
    if (const orv::ElidedLabel* label = item->label())
        return label->text();
    // An item with none of these parts reads as empty text, which barText() still joins as a part
    // of its own.
    return {};
}

// The bar's items left to right.
inline QString barText(const orv::SuperCommandbar* bar) {
    QStringList parts;
    for (const orv::SuperCommandbarItem* item : bar->items()) {
        // isVisible() is also false while a parent is hidden, so the window must be shown before a
        // bar reads as anything but empty. A button "Neu" followed by a dropdown set to "Liste"
        // gives "Neu | <Liste>".
        if (item->isVisible())
            parts << itemText(item);
    }
    return parts.join(QLatin1String(" | "));
}

} // namespace command_bar_widgets
