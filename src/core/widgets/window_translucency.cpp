/*
 * Decides whether a top-level window can have see-through parts and paints the plain panel used
 * where it cannot. The answer comes from the override if one is set, else on X11 from the
 * compositing manager's selection, else it is yes. It is worked out anew at each call, so a
 * manager started or stopped meanwhile is noticed.
 */
#include "core/widgets/window_translucency.h"

#include <cstdlib>

#include <QByteArray>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#if __has_include(<QtGui/qguiapplication_platform.h>)
#include <QtGui/qguiapplication_platform.h>
#endif
#if QT_CONFIG(xcb) && __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define ORV_ASK_X11 1
#endif

namespace orv {

namespace {

// Empty means no override, so the system is asked.
std::optional<bool>& overridden() {
    static std::optional<bool> value;
    return value;
}

#ifdef ORV_ASK_X11
// A compositing manager owns the selection _NET_WM_CM_S<screen>; the
// program's windows open on the display's first screen.
bool compositingManagerRuns(xcb_connection_t* connection) {
    static const QByteArray name = QByteArrayLiteral("_NET_WM_CM_S0");
    // The 1 is only_if_exists: the server looks the name up without creating it.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, quint16(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    // xcb replies are malloc'ed and belong to the caller; the atom is copied out first.
    std::free(atom);
    // The name was never made: no compositing manager ever ran.
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}
#endif

} // namespace

bool topLevelTranslucencyWorks() {
    if (overridden())
        return *overridden();
#ifdef ORV_ASK_X11
    // The offscreen platform answers as X11 too, without a connection.
    auto* x11 = qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb")
                    ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    if (x11 && x11->connection())
        return compositingManagerRuns(x11->connection());
#endif
    return true;
}

void overrideTopLevelTranslucency(std::optional<bool> works) {
    overridden() = works;
}

bool useTranslucentBackground(QWidget* window) {
    const bool works = topLevelTranslucencyWorks();
    if (works)
        window->setAttribute(Qt::WA_TranslucentBackground);
    return works;
}

void paintSquarePanel(QWidget* window, const QColor& fill, const QColor& outline) {
    QPainter p(window);
    p.fillRect(window->rect(), fill);
    p.setPen(QPen(outline, kSquarePanelOutline));
    // With a one-pixel pen drawRect covers one pixel more than the rectangle's size: for a window
    // 100 wide the rectangle is 99 wide and the line fills columns 0 to 99.
    p.drawRect(window->rect().adjusted(0, 0, -1, -1));
}

} // namespace orv
