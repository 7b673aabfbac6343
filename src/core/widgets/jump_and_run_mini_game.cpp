/*
 * Shows the game and feeds it input: a score line above a fixed-size field that paints the current
 * state. Clicks, the space bar and ticker frames take the same path: JumpAndRunGame works out the
 * next state from the current one and the random generator, and apply() stores it, rewrites the
 * score and repaints the field if the picture changed. The field holds a reference to the game and
 * reads its state while painting. The ticker runs from the jump that starts a game until apply()
 * sees that game end.
 */
#include "core/widgets/jump_and_run_mini_game.h"

#include <cmath>

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

namespace {

const QColor kBlue(0x21, 0x96, 0xF3);
const QColor kLightBlue(0x03, 0xA9, 0xF4);
const QColor kNearBlack(0, 0, 0, 222); // 87 % black

} // namespace

// The playing field, painted from the game's state.
class JumpAndRunMiniGame::Field : public QWidget {
public:
    explicit Field(const JumpAndRunMiniGame& game) : m_game(game) {
        setFixedSize(fieldWidth, fieldHeight);
        setAttribute(Qt::WA_TransparentForMouseEvents); // clicks belong to the game
    }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const JumpAndRunMiniGame& m_game;
};

// Positions and sizes in the state are fractions of the field, scaled here by its width and
// height; y grows downwards. The ground line g lies at 0.92 of the height, 239.2 of 260 pixels,
// and the wheel and obstacles are placed up from it.
void JumpAndRunMiniGame::Field::paintEvent(QPaintEvent*) {
    const JumpAndRunGameState& s = m_game.state();
    const double W = width();
    const double H = height();
    const double g = 0.92 * H;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // White on a dark page; a light page takes black so the field and the
    // hint stay visible.
    const bool dark = BuildContextX::theme(this).brightness == Brightness::dark;
    const QColor ink = dark ? Qt::white : Qt::black;

    QColor fill = ink;
    fill.setAlphaF(0.05f);
    QPainterPath field;
    field.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(field, fill);
    p.setClipPath(field);

    // Ground: 20-pixel dashes, white and near-black.
    for (double segment : s.groundSegments) {
        // A segment is the left edge of a stretch one field wide: 0.5 runs from x = 210 to 630,
        // and the clip path cuts what lies past the right edge at 420.
        const double from = segment * W;
        const double to = (segment + 1) * W;
        int dash = 0;
        for (double x = from; x < to; x += 20, ++dash)
            p.fillRect(QRectF(x, g - 2, std::min(20.0, to - x), 4),
                       dash % 2 == 0 ? QColor(Qt::white) : kNearBlack);
    }

    // The rider.
    const double x0 = 0.18 * W;
    const double w = 0.02 * W;
    const double e = 0.12 * H;
    const double r = 0.3 * e;
    // At a playerHeight of 0 the wheel's rim line is 3 pixels above g; a height of 0.5 lifts the
    // rider by 0.5 * 0.6 * 260 = 78 pixels.
    const QPointF wheel(x0 + w / 2, g - 3 - r - s.playerHeight * 0.6 * H);
    const double bodyTop = wheel.y() - 0.9 * r - e;
    p.fillRect(QRectF(x0, bodyTop, w, e), kBlue);
    p.fillRect(QRectF(x0 - 0.1 * w, bodyTop - 0.65 * e, 1.2 * w, 0.85 * e), kLightBlue);
    QPen spokePen(kBlue, 5);
    p.setPen(spokePen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(wheel, r, r);
    p.drawLine(wheel, wheel + QPointF(std::cos(s.wheelAngle), std::sin(s.wheelAngle)) * 0.8 * r);

    if (s.obstacleActive) {
        const double h = s.obstacleHeight * H;
        p.fillRect(QRectF(s.obstacleX * W, g - h, s.obstacleWidth * W, h), kLightBlue);
    }

    if (!s.running) {
        QColor hint = ink;
        hint.setAlphaF(0.7f);
        p.setFont(toQFont(BuildContextX::theme(this).textTheme.bodyLarge.withSize(18, 1)));
        p.setPen(hint);
        p.drawText(QRectF(0, 0.35 * H, W, H), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("Klick to Start"));
    }
}

JumpAndRunMiniGame::JumpAndRunMiniGame(Options options, QWidget* parent)
    : QWidget(parent), m_random(options.seed ? *options.seed : QRandomGenerator::global()->generate()),
      m_ticker([this](std::chrono::milliseconds t) { frame(t); }, options.frameInterval) {
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_score = new QLabel(scoreText());
    m_score->setAlignment(Qt::AlignCenter);
    column->addWidget(m_score);
    column->addSpacing(12);
    m_field = new Field(*this);
    column->addWidget(m_field, 0, Qt::AlignHCenter);
    bindUi(this, [this] {
        applyTextStyle(m_score, BuildContextX::textStyle(this, UITextRole::title, UIRegion::content));
        m_field->update();
    });
}

QWidget* JumpAndRunMiniGame::field() const {
    return m_field;
}

QString JumpAndRunMiniGame::scoreText() const {
    return QStringLiteral("Score: %1   \u00B7   Best: %2").arg(m_state.score).arg(m_state.best);
}

void JumpAndRunMiniGame::apply(const JumpAndRunGameState& next) {
    // Both comparisons need the old state, so they come before the assignment; scoreText() reads
    // m_state, so it comes after.
    const bool redraw = !next.drawsLike(m_state);
    const bool ended = m_state.running && !next.running;
    m_state = next;
    m_score->setText(scoreText());
    if (ended)
        m_ticker.stop();
    if (redraw)
        m_field->update();
}

void JumpAndRunMiniGame::jump() {
    // Read before apply() replaces the state: a jump within a running game must not start the
    // ticker again.
    const bool starting = !m_state.running;
    apply(JumpAndRunGame::jump(m_state, m_random));
    if (starting)
        m_ticker.start();
}

void JumpAndRunMiniGame::frame(std::chrono::milliseconds t) {
    apply(JumpAndRunGame::step(m_state, t, m_random));
}

void JumpAndRunMiniGame::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        jump();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void JumpAndRunMiniGame::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        // Holding the bar gives one jump; the repeats are still accepted, so they do not travel on
        // to the parent.
        if (!event->isAutoRepeat())
            jump();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void JumpAndRunMiniGame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Without the focus the space bar would do nothing until the first click.
    setFocus(Qt::OtherFocusReason);
}

} // namespace orv
