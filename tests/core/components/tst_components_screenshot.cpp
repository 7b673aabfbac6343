/*
 * Renders one page of components in the light and the dark theme and compares single pixels with
 * the colours of the theme in force. The theme context is made first, then the page, and the dark
 * run switches the theme only after the page is on screen, so the widgets must follow a live
 * change. Each sample point is chosen to hit a plain area such as padding, track or thumb, away
 * from text and icons. The grabbed image can also be written to a directory for viewing.
 */
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "core/components/widgets/chip_selector.h"
#include "core/components/widgets/compact_switch.h"
#include "core/components/widgets/list_tile_row.h"
#include "core/components/widgets/mobile_floating_action_button.h"
#include "core/components/widgets/mode_switch.h"
#include "core/components/widgets/text_fields.h"
#include "core/scope/resettable_provider_scope.h"
#include "core/theme/theme_controller.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/theme/ui/ui_context.h"
#include "core/widgets/elided_label.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_components_screenshot {

namespace {

// A page with one of each component, laid out on a grid.
struct ComponentsPage {
    // Owns the widgets below: adding them to its layout makes them its children. The raw pointers
    // are valid only as long as this struct lives.
    QWidget page;
    QPushButton* filled = nullptr;
    QPushButton* outlined = nullptr;
    QPushButton* text = nullptr;
    ChipSelector* chips = nullptr;
    CompactSwitch* switchOn = nullptr;
    ActiveDataViewModeSwitch* modeOff = nullptr;
    AppTextField* field = nullptr;
    ReadOnlyField* readOnly = nullptr;
    ListTileRow* row = nullptr;
    MobileFloatingActionButton* fab = nullptr;

    ComponentsPage() {
        page.setAutoFillBackground(true);
        auto* grid = new QGridLayout(&page);
        grid->setContentsMargins(16, 16, 16, 16);
        grid->setSpacing(12);
        filled = new QPushButton(QStringLiteral("Speichern"));
        outlined = new QPushButton(QStringLiteral("Abbrechen"));
        text = new QPushButton(QStringLiteral("Mehr"));
        // The styles are worked out here, while the theme is still light. The dark run expects
        // dark colours from the same buttons, so an applied style has to follow a later theme
        // change.
        applyButtonStyle(filled, BuildContextX::filledButtonStyle(filled, UIRegion::dialog));
        applyButtonStyle(outlined, BuildContextX::outlinedButtonStyle(outlined, UIRegion::dialog));
        applyButtonStyle(text, BuildContextX::textButtonStyle(text, UIRegion::dialog));
        grid->addWidget(filled, 0, 0);
        grid->addWidget(outlined, 0, 1);
        grid->addWidget(text, 0, 2);
        // The second option is the chosen one; the pixel checks rely on it being at index 1.
        chips =
            new ChipSelector({QStringLiteral("Alle"), QStringLiteral("Personen"), QStringLiteral("Gruppen")},
                             {QStringLiteral("Personen")}, {});
        grid->addWidget(chips, 1, 0, 1, 3);
        // The empty handler is needed because a switch without one is disabled.
        switchOn = new CompactSwitch({.value = true, .onChanged = [](bool) {}});
        grid->addWidget(switchOn, 2, 0, Qt::AlignLeft);
        // activeOnly is the off state of this switch, which gives the page one switch in each
        // position.
        modeOff = new ActiveDataViewModeSwitch({.mode = ActiveDataViewMode::activeOnly,
                                                .onChanged = [](ActiveDataViewMode) {},
                                                .activeOnlyLabel = QStringLiteral("Aktive"),
                                                .allDataLabel = QStringLiteral("Alle")});
        grid->addWidget(modeOff, 2, 1, 1, 2, Qt::AlignLeft);
        field = new PasswordField;
        grid->addWidget(field, 3, 0, 1, 3);
        readOnly = new ReadOnlyField(QStringLiteral("Ort"), QStringLiteral("Bern"));
        grid->addWidget(readOnly, 4, 0, 1, 3);
        row = new ListTileRow({.leadingKind = AppLeadingKind::icon,
                               .icon = materialIcon(MaterialIcons::person, 18, Qt::gray),
                               .title = QStringLiteral("Anna Muster"),
                               .subtitle = QStringLiteral("Bern"),
                               .onTap = [] {}});
        grid->addWidget(row, 5, 0, 1, 3);
        fab = new MobileFloatingActionButton([] {}, std::nullopt,
                                             QStringLiteral("mobile_floating_action_button"));
        grid->addWidget(fab, 6, 2, Qt::AlignRight);
        page.resize(460, 460);
        page.show();
    }
};

// Translates a point from the widget's coordinates to the page's, as the image covers the whole
// page. A widget at (16, 16) with local point (6, 20) is read at (22, 36). The widget must lie
// inside the page, and the image must have one pixel per logical pixel.
QColor at(const QImage& image, const QWidget* page, const QWidget* w, QPoint local) {
    return image.pixelColor(w->mapTo(page, local));
}

} // namespace

class TestComponentsScreenshot : public QObject {
    Q_OBJECT

private slots:
    void lightAndDark_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void lightAndDark() {
        QFETCH(bool, dark);
        ResettableProviderScope scopes;
        // Both runs begin in light; the dark one changes over below, with the page already built.
        UiContext context(scopes, UiContext::Options{true, Brightness::light});
        ComponentsPage p;
        QVERIFY(QTest::qWaitForWindowExposed(&p.page));
        if (dark)
            scopes.scope().read(themeControllerProvider).setDark();
        const AppThemeData& theme = dark ? buildDarkTheme() : buildLightTheme();
        const ColorScheme& s = theme.colorScheme;
        // Checked with no event processing after the switch, so the context must have taken over
        // the new theme by the time setDark returns.
        QCOMPARE(context.theme(), theme);

        const QImage image = p.page.grab().toImage();
        // A picture is written only when the variable names a directory, under a separate file
        // name for each theme.
        if (const QByteArray dir = qgetenv("ORV_SCREENSHOT_DIR"); !dir.isEmpty())
            image.save(QString::fromLocal8Bit(dir) +
                       (dark ? "/components-dark.png" : "/components-light.png"));
        const QColor bg = toQColor(theme.scaffoldBackground);
        // Both corner points fall within the 16 pixel margin of the grid, where no component is
        // drawn.
        QCOMPARE(image.pixelColor(2, 2), bg);
        QCOMPARE(image.pixelColor(image.width() - 3, image.height() - 3), bg);

        // Filled button: primary fill in its padding, 40 high at least.
        QCOMPARE(at(image, &p.page, p.filled, QPoint(6, p.filled->height() / 2)), toQColor(s.primary));
        QVERIFY(p.filled->height() >= 40);
        QVERIFY(p.filled->width() >= 64);
        // Outlined and text buttons are transparent inside.
        QCOMPARE(at(image, &p.page, p.outlined, QPoint(6, p.outlined->height() / 2)), bg);
        QCOMPARE(at(image, &p.page, p.text, QPoint(4, p.text->height() / 2)), bg);
        // The outline of the outlined button, on its left edge.
        QCOMPARE(at(image, &p.page, p.outlined, QPoint(0, p.outlined->height() / 2)), toQColor(s.outline));

        // Chosen chip filled with the secondary container, the other one not.
        ChoiceChip* chosen = p.chips->chips().at(1);
        ChoiceChip* other = p.chips->chips().at(0);
        QCOMPARE(at(image, &p.page, chosen, QPoint(4, chosen->height() / 2)), toQColor(s.secondaryContainer));
        QCOMPARE(at(image, &p.page, other, QPoint(4, other->height() / 2)), bg);

        // Switch on: primary track, on-primary thumb at its right.
        const QRectF track = p.switchOn->trackRect();
        // When on, the thumb sits at the right, so a point 6 from the left end meets bare track.
        // The second point, 16 in from the right end, falls on the thumb.
        QCOMPARE(at(image, &p.page, p.switchOn, QPoint(int(track.left()) + 6, int(track.center().y()))),
                 toQColor(s.primary));
        QCOMPARE(at(image, &p.page, p.switchOn, QPoint(int(track.right()) - 16, int(track.center().y()))),
                 toQColor(s.onPrimary));
        // Mode switch off: green track right of its thumb.
        SwitchButton* mode = p.modeOff->switchButton();
        const QRectF modeTrack = mode->trackRect();
        QCOMPARE(at(image, &p.page, mode, QPoint(int(modeTrack.right()) - 6, int(modeTrack.center().y()))),
                 toQColor(ModeSwitchRow::kOffTrackGreen));

        // Input field filled with the surface colour.
        QLineEdit* edit = p.field->lineEdit();
        // Sixty pixels from the right edge keeps clear of the eye button at the end and of the
        // label at the start.
        QCOMPARE(at(image, &p.page, edit, QPoint(edit->width() - 60, edit->height() / 2)),
                 toQColor(s.surface));

        // Floating action button on the primary container.
        QCOMPARE(at(image, &p.page, p.fab, QPoint(6, 28)), toQColor(s.primaryContainer));

        // Texts are drawn in the on-surface colour of the theme: the list
        // row's title has pixels of exactly that colour.
        const QRect title(p.row->titleLabel()->mapTo(&p.page, QPoint(0, 0)), p.row->titleLabel()->size());
        // Glyph edges are blended with the background, so most text pixels are not the pure
        // colour. One exact match is enough, and the flag in both loop conditions ends the search
        // there.
        bool onSurfaceSeen = false;
        // QRect's bottom() and right() are the last pixels inside the rectangle, hence the
        // inclusive comparisons.
        for (int y = title.top(); y <= title.bottom() && !onSurfaceSeen; ++y) {
            for (int x = title.left(); x <= title.right() && !onSurfaceSeen; ++x)
                onSurfaceSeen = image.pixelColor(x, y) == toQColor(s.onSurface);
        }
        QVERIFY(onSurfaceSeen);
    }
};

ORV_TEST_MAIN(TestComponentsScreenshot)

} // namespace tst_components_screenshot

#include "tst_components_screenshot.moc"
