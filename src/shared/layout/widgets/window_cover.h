#pragma once

#include <QPointer>
#include <QWidget>

namespace orv {

// A widget laid over the whole of a window, following its size, until it
// is closed: then it goes, once, and deletes itself. The base of pages and
// sheets that narrow layouts show over everything else.
class WindowCover : public QWidget {
    Q_OBJECT

public:
    // Over anchor's window (none without an anchor).
    explicit WindowCover(QWidget* anchor);

    // Shows it over the window; false without a window or once closed.
    bool open();
    // Takes it away (once; later calls do nothing).
    void close();
    bool isOpen() const { return m_open; }

signals:
    // Once, however it went.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // After the cover took the window's size.
    virtual void coverPlaced() {}

private:
    void place();

    QPointer<QWidget> m_window;
    bool m_open = false;
    bool m_closed = false;
};

} // namespace orv
