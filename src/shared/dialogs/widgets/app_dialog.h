#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QList>
#include <QPointer>
#include <QWidget>

#include "core/utils/callback.h"

class QAbstractButton;
class QScrollArea;
class QToolButton;

namespace orv {

class ElidedLabel;

// A modal dialog drawn inside its window: a scrim over the window (or over
// the nearest area marked as dialog host) with the dialog panel centred on
// it. Being part of the window, it moves and resizes with it and needs no
// platform support for translucent windows.
//
// While it is open it takes every pointer event of its host, keeps the
// keyboard focus among its own widgets and holds back the window's
// shortcuts. A click outside the panel or Escape dismisses it when it is
// barrier-dismissible. Closing happens once: the first of accept(),
// reject() or done() emits finished() and the dialog deletes itself later.
//
// The dialog answers only while the widget that opened it (its context)
// lives: when the context goes, the dialog goes with it and emits nothing.
//
// Callers normally use showAppDialog() and the show… functions, which wrap
// this and deliver typed answers.
class AppDialog : public QWidget {
    Q_OBJECT

public:
    enum Result { Rejected = 0, Accepted = 1 };

    enum class Look {
        framed,  // title bar with close button, dividers, scrolling body, wrapping action row
        alert,   // a question: title, text, buttons in one row at the end
        compact, // a bare panel rounded 12 around its body (the time picker)
        bare,    // a panel rounded 16 that its body fills; placed by Params::placement
    };

    struct Params {
        Look look = Look::framed;
        std::optional<QString> title{};
        bool barrierDismissible = true;
        // On the window rather than on the nearest dialog host.
        bool useRootNavigator = false;
        // The panel's rectangle for a host of the given size; without it
        // the panel takes its preferred size, centred.
        std::function<QRect(QSize)> placement{};
        // When set, Escape, a click outside and the close button ask it
        // instead of closing: it decides whether and when the dialog goes.
        std::function<void()> dismissRequest{};
    };

    AppDialog(QWidget* context, Params params);
    ~AppDialog() override;

    // The panel's content, taken over.
    void setBody(QWidget* body);
    // The action buttons in the order shown, taken over.
    void setActions(const QList<QAbstractButton*>& actions);
    // Gets the focus when the dialog opens; without one the dialog itself
    // holds it, so Tab enters the dialog and Escape works.
    void setInitialFocus(QWidget* widget);

    // Shows the dialog over its host and returns at once; the answer comes
    // through finished(). A question (Look::alert) waits while another
    // question is open on the window, unless it is asked from inside that
    // one: shown over it, it would take a click meant for the other's
    // buttons. It shows when that one is gone.
    void open();

    void done(int result);
    void accept() { done(Accepted); }
    void reject() { done(Rejected); }
    bool isClosing() const { return m_closing; }

    // The visible dialog; parent of the body and the buttons.
    QWidget* panel() const;
    QWidget* body() const { return m_body; }
    ElidedLabel* titleLabel() const { return m_title; }
    QToolButton* closeButton() const { return m_close; }
    QList<QAbstractButton*> actions() const { return m_actions; }
    bool isBarrierDismissible() const { return m_params.barrierDismissible; }

    // Marks a widget as the area its descendants' dialogs cover (a nested
    // navigation area). Dialogs with useRootNavigator cover the window.
    static void setDialogHost(QWidget* widget);
    static QWidget* hostFor(QWidget* context, bool root);

signals:
    void finished(int result);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Panel;

    void build();
    void restyle();
    void place();
    QSize preferredPanelSize() const;
    void abandon();
    void dismissAsked();
    // The question open on the window that this one must wait for, or null.
    AppDialog* questionAhead() const;
    // The second click of a double click whose first click opened the
    // dialog lands in it; it belongs to that gesture, not to the dialog.
    bool skipsOpeningGesture(QObject* watched, QEvent* event);
    void endOpeningGesture();

    Params m_params;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_context;
    QPointer<QWidget> m_previousFocus;
    QPointer<QWidget> m_initialFocus;
    Panel* m_panel = nullptr;
    QWidget* m_titleBar = nullptr;
    ElidedLabel* m_title = nullptr;
    QToolButton* m_close = nullptr;
    QWidget* m_titleDivider = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_bodyFrame = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_actionsDivider = nullptr;
    QWidget* m_actionBar = nullptr;
    QList<QAbstractButton*> m_actions;
    bool m_closing = false;
    bool m_barrierPressed = false;
    bool m_watchingOpeningGesture = false;
    bool m_skippingRelease = false;
};

// What the action buttons of a dialog get: the dialog's own widget (parent
// and style context for the buttons) and a way to close it with a value.
template <class T> class AppDialogHandle {
public:
    AppDialogHandle(AppDialog* dialog, std::shared_ptr<std::optional<T>> answer)
        : m_dialog(dialog), m_answer(std::move(answer)) {}

    QWidget* widget() const { return m_dialog ? m_dialog->panel() : nullptr; }

    // Closes the dialog with value; once the dialog is closing, later
    // closes change nothing.
    void close(T value) const {
        if (!m_dialog || m_dialog->isClosing())
            return;
        *m_answer = std::move(value);
        m_dialog->accept();
    }

    // Closes the dialog without a value.
    void dismiss() const {
        if (m_dialog)
            m_dialog->reject();
    }

private:
    QPointer<AppDialog> m_dialog;
    std::shared_ptr<std::optional<T>> m_answer;
};

template <class T>
using AppDialogActionsBuilder = std::function<QList<QAbstractButton*>(const AppDialogHandle<T>&)>;

// Opens dialog with the actions the builder makes and delivers its value
// through done: the value an action closed it with, or none when it was
// dismissed. done runs only while context lives.
template <class T>
void openDialogForAnswer(AppDialog* dialog, QWidget* context,
                         const AppDialogActionsBuilder<T>& actionsBuilder, Callback<std::optional<T>> done) {
    if (!context || dialog->isClosing())
        return; // without a context the dialog never opens and deletes itself
    auto answer = std::make_shared<std::optional<T>>();
    if (actionsBuilder)
        dialog->setActions(actionsBuilder(AppDialogHandle<T>(dialog, answer)));
    QObject::connect(dialog, &AppDialog::finished, context, [answer, done = std::move(done)](int result) {
        if (done)
            done(result == AppDialog::Accepted ? std::move(*answer) : std::nullopt);
    });
    dialog->open();
}

struct AppDialogOptions {
    std::optional<QString> title{};
    bool barrierDismissible = true;
    bool useRootNavigator = false;
};

// The framed dialog: an optional title bar (with a close button when the
// dialog is dismissible), the body scrolling when it is too high, and the
// action row when actionsBuilder gives buttons. done gets the value an
// action closed it with, or none when it was dismissed or closed with the
// close button; it runs only while context lives.
template <class T>
void showAppDialog(QWidget* context, QWidget* body, AppDialogOptions options,
                   AppDialogActionsBuilder<T> actionsBuilder, Callback<std::optional<T>> done) {
    auto* dialog =
        new AppDialog(context, AppDialog::Params{AppDialog::Look::framed, std::move(options.title),
                                                 options.barrierDismissible, options.useRootNavigator});
    dialog->setBody(body);
    openDialogForAnswer<T>(dialog, context, actionsBuilder, std::move(done));
}

} // namespace orv
