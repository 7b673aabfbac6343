#pragma once

#include <functional>

#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace orv {

// A popup panel hung under an anchor widget: its top-right corner sits at
// the anchor's bottom-right corner, moved by the offset (8 right, 4 down).
// It closes on Escape, on a click outside (which goes no further: the page
// behind does not get it) and when its content asks; it deletes itself
// once closed. Without an anchor it does not show. Where top-level windows
// cannot be translucent the panel is square and outlined, without shadow.
class AnchoredMenu : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPanelWidth = 320;
    static constexpr int kRadius = 12;
    static inline const QPoint kOffset{8, 4};

    // content is put into the panel; the menu owns it from then on.
    AnchoredMenu(QWidget* anchor, const std::function<QWidget*(AnchoredMenu* menu)>& content);

    // Places the panel at the anchor and shows it; false without an anchor.
    bool open();
    // The panel's rectangle in global coordinates (the shadow lies around it).
    QRect panelGeometry() const;

signals:
    // Once, however the menu went.
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Room around the panel for its shadow; none where the panel is square.
    QMargins shadowMargins() const;

    QPointer<QWidget> m_anchor;
    bool m_translucent;
    bool m_closedSent = false;
};

} // namespace orv
