/*
 * Drives the message overlay with a real bus and a page shown on screen: the tests put messages
 * into the bus and read back which cards stand in the overlay, where they lie, what they paint and
 * which widget a click reaches. The bus is built with the clock and delay of a manual timeline, so
 * the tests move its time on with advance() instead of waiting. init() and cleanup() give each
 * test its own timeline, bus, page and overlay. Actions and tooltips finish through the real event
 * loop, and for those the tests wait with QTRY_VERIFY.
 */
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include "core/messages/app_message_bus.h"
#include "core/shell/app_message/app_message_card.h"
#include "core/shell/app_message/app_message_overlay.h"
#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/elided_label.h"
#include "manual_timeline.h"
#include "support/test_main.h"

using namespace orv;
using namespace std::chrono_literals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_message_overlay {

namespace {

// Keeps the order of cards(), which is oldest first, so one comparison covers both which messages
// are shown and how they are stacked.
QStringList cardTexts(const AppMessageOverlay& overlay) {
    QStringList out;
    for (const AppMessageCard* c : overlay.cards())
        out << c->message().text;
    return out;
}

// The index rests on the order in which findChildren returns the labels. Callers use the result
// without a check, so a card has to hold both labels even when it shows no title, as after
// finishProgress() in progressCard.
ElidedLabel* textLabel(const AppMessageCard* card) {
    // Title first, then the text.
    return card->findChildren<ElidedLabel*>().value(1);
}

} // namespace

class TestMessageOverlay : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, and again for each data row. The timeline
    // comes first because the bus takes its clock and delay. The page has to be exposed before the
    // tests measure cards, grab pixels or click through its window.
    void init() {
        m_time = std::make_unique<ManualTimeline>();
        m_bus = std::make_unique<AppMessageBus>(m_time->clock(), m_time->delay());
        m_page = std::make_unique<QWidget>();
        m_page->resize(900, 700);
        // The page is the parent and owns the overlay, so no smart pointer holds it here.
        m_overlay = new AppMessageOverlay(m_bus.get(), m_page.get());
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    }
    // Takes things down in the reverse order of init(): the page deletes the overlay while its bus
    // still lives, and the bus goes before the timeline it was built with. In
    // busDestroyedUnderTheOverlay the bus is already gone by then, and a second reset does
    // nothing.
    void cleanup() {
        m_page.reset();
        m_bus.reset();
        m_time.reset();
    }

    // The probe point lies 20 px from the right and bottom edges of the 900 x 700 page, where the
    // newest card stands: 360 wide and 12 from the edge, it covers x from 528 to 887. childAt()
    // skips hidden widgets, so null means that the page itself would get the click.
    void emptyOverlayLetsEverythingThrough() {
        QVERIFY(!m_overlay->isVisible());
        QCOMPARE(m_page->childAt(QPoint(880, 680)), nullptr);
        const int id = m_bus->info(QStringLiteral("Hallo"));
        QVERIFY(m_overlay->isVisible());
        QVERIFY(m_page->childAt(QPoint(880, 680)) != nullptr);
        m_bus->dismiss(id);
        QVERIFY(!m_overlay->isVisible());
        QCOMPARE(m_page->childAt(QPoint(880, 680)), nullptr);
    }

    // The cards take the pointer; beside them, in their shadow or in the
    // gap between two, a click reaches the page's own widget below.
    void clicksBesideTheCardsReachThePage() {
        // A button as large as the page counts the clicks that get through. Created after the
        // overlay, it would lie on top of it without lower(), and as a child added to a page
        // already shown it stays hidden without show().
        auto* below = new QPushButton(m_page.get());
        below->setGeometry(m_page->rect());
        below->lower();
        below->show();
        QSignalSpy clicked(below, &QPushButton::clicked);
        m_bus->error(QStringLiteral("oben"));
        m_bus->error(QStringLiteral("unten"));
        const QList<AppMessageCard*> cards = m_overlay->cards();
        QCOMPARE(cards.size(), 2);
        // Page coordinates serve the clicks and the grabbed image alike, because the page is the
        // top-level widget of its window.
        auto inPage = [this](const QWidget* w) {
            return QRect(w->mapTo(m_page.get(), QPoint(0, 0)), w->size());
        };
        const QRect upper = inPage(cards[0]);
        const QRect lower = inPage(cards[1]);
        // The first probe point has to lie within the overlay's own rectangle. Outside it, a click
        // would reach the button anyway and prove nothing.
        QVERIFY(inPage(m_overlay).contains(QPoint(lower.left() - 5, lower.center().y())));

        const QList<QPoint> beside{
            {lower.left() - 5, lower.center().y()},                   // in the shadow on the left
            {lower.center().x(), lower.bottom() + 6},                 // in the shadow below
            {lower.center().x(), (upper.bottom() + lower.top()) / 2}, // between the cards
            {upper.right() + 5, upper.center().y()},                  // right of a card
        };
        // The clicks go to the window so that Qt looks up the receiver by position. Sent to a
        // widget, they would be delivered to it directly and skip the very lookup this test is
        // about.
        QWindow* window = m_page->windowHandle();
        for (const QPoint& at : beside) {
            const int before = int(clicked.count());
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
            QVERIFY2(clicked.count() == before + 1,
                     qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
        }
        // A click on a card stays with the card.
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(lower.center().x(), lower.top() + 8));
        // Still four, one for each point beside the cards: the fifth click, on the lower card, has
        // added nothing.
        QCOMPARE(clicked.count(), beside.size());

        // The shadows are still drawn beside the cards.
        const QImage image = m_page->grab().toImage();
        // Both pixels lie over the full-page button, this one far from the cards and the next 2 px
        // left of the lower card, so a darker second pixel comes from the shadow.
        const QColor page = image.pixelColor(10, 10);
        const QColor shadow = image.pixelColor(lower.left() - 2, lower.center().y());
        QVERIFY2(shadow.lightness() < page.lightness(),
                 qPrintable(QStringLiteral("%1 %2").arg(shadow.lightness()).arg(page.lightness())));
    }

    // Four messages compete for three places. The oldest loses its card but stays in the bus,
    // which is why it can return once a place is free.
    void newestThreeInTheCorner() {
        m_bus->info(QStringLiteral("eins"));
        m_bus->error(QStringLiteral("zwei"));
        m_bus->error(QStringLiteral("drei"));
        m_bus->error(QStringLiteral("vier"));
        QCOMPARE(cardTexts(*m_overlay), (QStringList{"zwei", "drei", "vier"}));

        const QList<AppMessageCard*> cards = m_overlay->cards();
        for (const AppMessageCard* c : cards) {
            const QRect r(c->mapTo(m_page.get(), QPoint(0, 0)), c->size());
            QCOMPARE(r.width(), 360);
            QVERIFY(r.height() >= 52);
            // QRect::right() is left + width - 1, so the added 1 gives the true edge: 888 on the
            // 900 px page. The same holds for bottom() below.
            QCOMPARE(r.right() + 1, m_page->width() - 12);
        }
        // Newest at the bottom, 12 above the page's edge, 6 between cards.
        const QRect last(cards[2]->mapTo(m_page.get(), QPoint(0, 0)), cards[2]->size());
        QCOMPARE(last.bottom() + 1, m_page->height() - 12);
        const QRect middle(cards[1]->mapTo(m_page.get(), QPoint(0, 0)), cards[1]->size());
        QCOMPARE(last.top() - (middle.bottom() + 1), 6);

        // Closing the middle one brings the first back into view.
        QTest::mouseClick(cards[1]->closeButton(), Qt::LeftButton);
        // The returning message takes its place by age at the top, not at the bottom like a new
        // one.
        QCOMPARE(cardTexts(*m_overlay), (QStringList{"eins", "zwei", "vier"}));
        // Its timer kept running while it was out of view.
        m_time->advance(4s);
        // The manual clock has not moved before this, so four seconds have passed since all four
        // messages were shown. That ends the info message, while the two errors stay.
        QCOMPARE(cardTexts(*m_overlay), (QStringList{"zwei", "vier"}));

        // Still anchored after the window grows.
        m_page->resize(1000, 800);
        const AppMessageCard* c = m_overlay->cards().last();
        // Mapping the card's width and height gives the point just past its last pixel, so this
        // check needs no added 1.
        QCOMPARE(c->mapTo(m_page.get(), QPoint(c->width(), c->height())), QPoint(1000 - 12, 800 - 12));
    }

    // A message with an action outlasts its duration and goes when the action reports that it is
    // done. The handler here only stores the done callback, so the test can hold the action in its
    // running state and look at the card meanwhile.
    void actionKeepsTheMessageUntilItHasRun() {
        int runs = 0;
        Callback<Unit> finish;
        QPointer<QObject> actionContext;
        m_bus->show(
            QStringLiteral("Neue Version"), 4s, AppMessageType::info,
            {.actionLabel = QStringLiteral("Neu laden"), .onAction = [&](QObject* ctx, Callback<Unit> done) {
                 ++runs;
                 actionContext = ctx;
                 finish = std::move(done);
             }});
        // An hour is 900 times the 4 s given above, so a timer that still ran would have removed
        // the message.
        m_time->advance(1h);
        QCOMPARE(m_overlay->cards().size(), 1);
        AppMessageCard* card = m_overlay->cards().first();
        QPushButton* action = card->actionButton();
        QVERIFY(action->isVisible());
        QCOMPARE(action->text(), QStringLiteral("Neu laden"));
        QCOMPARE(textLabel(card)->font().pixelSize(), 12); // small body text next to an action

        QTest::mouseClick(action, Qt::LeftButton);
        QTest::mouseClick(action, Qt::LeftButton); // ignored while it runs
        QCOMPARE(runs, 1);
        QVERIFY(!action->isEnabled());
        QCOMPARE(m_overlay->cards().size(), 1);

        // The action finishes later; then the message goes.
        QVERIFY(actionContext);
        // The context has to outlive the click: the QPointer would have turned null otherwise, and
        // a timer bound to a destroyed object does not fire. Calling finish from the event loop
        // stands for an action that ends some time after its handler has returned.
        QTimer::singleShot(0, actionContext, [&] { finish(Unit{}); });
        QTRY_VERIFY(m_overlay->cards().isEmpty());
        QVERIFY(m_bus->state().isEmpty());
    }

    // syncMessageAction lets a plain function serve as the action. It has run when the click
    // returns, but the message may leave the bus only later through the event loop, hence the
    // waiting check.
    void syncActionDismissesAfterRunning() {
        bool ran = false;
        m_bus->error(
            QStringLiteral("Speichern fehlgeschlagen"),
            {.actionLabel = QStringLiteral("Nochmals"), .onAction = syncMessageAction([&] { ran = true; })});
        QTest::mouseClick(m_overlay->cards().first()->actionButton(), Qt::LeftButton);
        QVERIFY(ran);
        QTRY_VERIFY(m_bus->state().isEmpty());
    }

    // Follows one progress message from a total still at zero, through updates, past its total and
    // on to its finish as an ordinary message. The card is fetched once and used to the end,
    // because updates must not replace the widget.
    void progressCard() {
        const int id = m_bus->showProgress(QStringLiteral("Import"), QStringLiteral("Mitglieder"), 0);
        AppMessageCard* card = m_overlay->cards().first();
        QVERIFY(card->progressBar()->isVisible());
        QCOMPARE(card->progressBar()->value(), 0);
        QVERIFY(card->findChild<QLabel*>(QString(), Qt::FindChildrenRecursively));
        // Finds the count by the separator in its text. When no label holds one, the empty string
        // makes the comparison fail with a readable message.
        auto progressLabel = [card] {
            for (QLabel* l : card->findChildren<QLabel*>()) {
                if (l->text().contains(QLatin1String(" / ")))
                    return l->text();
            }
            return QString();
        };
        QCOMPARE(progressLabel(), QStringLiteral("0 / 0"));

        m_bus->updateProgress(id, 3, QStringLiteral("Anna Muster"), QStringLiteral("Import"),
                              QStringLiteral("Mitglieder"), 10);
        // The same card, updated in place.
        QCOMPARE(m_overlay->cards().first(), card);
        // The bar counts in thousandths of the total: 3 of 10 gives 300.
        QCOMPARE(card->progressBar()->value(), 300);
        QCOMPARE(progressLabel(), QStringLiteral("3 / 10 · Anna Muster"));

        // More done than total stays a full bar.
        m_bus->updateProgress(id, 12, std::nullopt, QStringLiteral("Import"), std::nullopt, 10);
        // On that scale 12 of 10 would be 1200, beyond the end of the bar.
        QCOMPARE(card->progressBar()->value(), card->progressBar()->maximum());

        m_bus->finishProgress(id, QStringLiteral("Import fertig"), std::nullopt, AppMessageType::success);
        QVERIFY(!card->progressBar()->isVisible());
        QCOMPARE(textLabel(card)->text(), QStringLiteral("Import fertig"));
        QCOMPARE(textLabel(card)->font().pixelSize(), 14); // medium body, no title and no action
        QCOMPARE(textLabel(card)->font().weight(), QFont::Medium);
        // Finishing gives the message a lifetime, and it runs out within these four seconds of
        // manual time.
        m_time->advance(4s);
        QVERIFY(m_overlay->cards().isEmpty());
    }

    // Info and error take their accent from the colour scheme, while success and warning have
    // fixed ARGB values. The expected colours come from the light theme, so the cards have to be
    // painted with that theme.
    void accentByType_data() {
        QTest::addColumn<AppMessageType>("type");
        QTest::addColumn<quint32>("accent");
        const ColorScheme& s = buildLightTheme().colorScheme;
        QTest::newRow("info") << AppMessageType::info << s.primary;
        QTest::newRow("success") << AppMessageType::success << 0xFF4CAF50u;
        QTest::newRow("warning") << AppMessageType::warning << 0xFFFF9800u;
        QTest::newRow("error") << AppMessageType::error << s.error;
    }
    void accentByType() {
        QFETCH(AppMessageType, type);
        QFETCH(quint32, accent);
        m_bus->show(QStringLiteral("Text"), 4s, type);
        AppMessageCard* card = m_overlay->cards().first();
        const QImage image = card->grab().toImage();
        const int mid = image.height() / 2;
        // One pixel in from the left edge, at half height, the card is painted in its accent
        // colour.
        QCOMPARE(image.pixelColor(1, mid), toQColor(accent));
        // At half the width and just above the lower edge there is neither icon nor text, so the
        // plain card background shows.
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() - 2),
                 toQColor(buildLightTheme().colorScheme.surfaceContainerHigh));
        // The icon is drawn in the accent colour.
        const QImage icon = card->findChildren<QLabel*>().first()->pixmap().toImage();
        bool accentInIcon = false;
        for (int y = 0; y < icon.height() && !accentInIcon; ++y) {
            for (int x = 0; x < icon.width() && !accentInIcon; ++x) {
                const QColor c = icon.pixelColor(x, y);
                // Antialiased edges of the icon are partly transparent and may not match exactly,
                // so only opaque pixels are compared. One match is enough and ends both loops.
                accentInIcon = c.alpha() == 255 && c.rgb() == toQColor(accent).rgb();
            }
        }
        QVERIFY(accentInIcon);
    }

    // Six copies make 276 characters, more than two lines of a 360 px card can hold. The last line
    // shown has to end with the ellipsis character, 0x2026.
    void longTextIsCutAtTwoLines() {
        const QString text = QStringLiteral("Die Verbindung zum Server wurde unterbrochen. ").repeated(6);
        m_bus->warning(text);
        ElidedLabel* label = textLabel(m_overlay->cards().first());
        QCOMPARE(label->displayedLines().size(), 2);
        QVERIFY(label->isElided());
        QVERIFY(label->displayedLines().last().endsWith(QChar(0x2026)));
    }

    // The card keeps its two lines; a text they cut is readable whole when
    // the pointer rests on it. Over a whole text the card's own tooltip (a
    // parent's) shows as before.
    void cutTextShowsWholeOnHover_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        QTest::newRow("a reason longer than two lines")
            << QStringLiteral("„Sitzungsnotizen.odt“ wird nicht hochgeladen: Die Endung .odt passt nicht zum "
                              "Dokument (.docx). Die Datei bleibt im Ordner der Arbeitskopie.")
            << true;
        QTest::newRow("a short text") << QStringLiteral("Dokument wurde gespeichert.") << false;
    }
    void cutTextShowsWholeOnHover() {
        QFETCH(QString, text);
        QFETCH(bool, cut);
        m_bus->warning(text);
        AppMessageCard* card = m_overlay->cards().first();
        const QString cardsOwn = QStringLiteral("the card's own tooltip");
        // Marks the card so that the two outcomes can be told apart. Qt passes a tooltip event
        // that a widget ignores on to its parent, so over an uncut text this one has to appear.
        card->setToolTip(cardsOwn);
        ElidedLabel* label = textLabel(card);
        QCOMPARE(label->isElided(), cut);
        QToolTip::hideText();
        // Hiding a tooltip takes a moment. One left over from the previous row would satisfy the
        // visibility check below before the hover had any effect.
        QTRY_VERIFY(!QToolTip::isVisible());
        const QPoint inside = label->rect().center();
        QHelpEvent hover(QEvent::ToolTip, inside, label->mapToGlobal(inside));
        // Sent directly, the event needs neither a resting pointer nor Qt's delay before a
        // tooltip.
        QApplication::sendEvent(label, &hover);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), cut ? text : cardsOwn);
        QToolTip::hideText();
    }

    // After sign-out the shell hands over the new scope's bus.
    void followsAnotherBus() {
        m_bus->error(QStringLiteral("alt"));
        AppMessageBus next(m_time->clock(), m_time->delay());
        m_overlay->setBus(&next);
        // The new bus is empty, so the old message must not keep the overlay on screen even though
        // its own bus still holds it.
        QVERIFY(!m_overlay->isVisible());
        next.info(QStringLiteral("neu"));
        QCOMPARE(cardTexts(*m_overlay), QStringList{"neu"});
        // The old bus is alive and still takes messages. A connection left over from it would show
        // up here as a changed card list.
        m_bus->error(QStringLiteral("nicht mehr gezeigt"));
        QCOMPARE(cardTexts(*m_overlay), QStringList{"neu"});
        // Without a bus the overlay has nothing to show. This also detaches it from the local bus
        // before that is destroyed at the end of the test.
        m_overlay->setBus(nullptr);
        QVERIFY(!m_overlay->isVisible());
    }

    // The overlay has to survive its bus: here the bus goes first, and the overlay must drop its
    // cards and hide, with no call to setBus().
    void busDestroyedUnderTheOverlay() {
        m_bus->error(QStringLiteral("x"));
        m_bus.reset();
        QVERIFY(m_overlay->cards().isEmpty());
        QVERIFY(!m_overlay->isVisible());
    }

private:
    // Members are destroyed in reverse order of declaration, so this order too lets the page go
    // before the bus and the bus before the timeline.
    std::unique_ptr<ManualTimeline> m_time;
    std::unique_ptr<AppMessageBus> m_bus;
    std::unique_ptr<QWidget> m_page;
    // Owned by m_page and valid from init() until the page is reset in cleanup().
    AppMessageOverlay* m_overlay = nullptr;
};

ORV_TEST_MAIN(TestMessageOverlay)

} // namespace tst_message_overlay

#include "tst_message_overlay.moc"
