/*
 * Checks which text style the theme code picks for a text role, a screen region and a device
 * class. The expected styles are written as names in data rows, and a lookup turns each name into
 * the light theme's actual style for comparison. Separate tests cover the derived extra small
 * sizes, the dark theme, the button styles built on the label styles and the choice of device
 * class from the screen size. All calls work on themes fetched on demand, so the tests don't
 * depend on each other's order.
 */
#include <QtTest>

#include "core/theme/app_theme.h"
#include "core/theme/text_styles.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_text_styles {

namespace {

// Returns a reference into the theme, so it relies on buildLightTheme() handing back an object
// that outlives the call.
const AppTextTheme& tt() {
    return buildLightTheme().textTheme;
}

// The theme's styles by name, as the tables name them.
TextStyle named(const QString& name) {
    const AppTextTheme& t = tt();
    // The Xs and Xxs entries are computed from the theme by helper functions; the others are plain
    // members of it.
    const std::map<QString, TextStyle> styles{
        {QStringLiteral("labelLarge"), t.labelLarge},
        {QStringLiteral("labelMedium"), t.labelMedium},
        {QStringLiteral("labelSmall"), t.labelSmall},
        {QStringLiteral("labelXs"), OrvantaTextThemeX::labelXs(t)},
        {QStringLiteral("labelXxs"), OrvantaTextThemeX::labelXxs(t)},
        {QStringLiteral("bodyMedium"), t.bodyMedium},
        {QStringLiteral("bodySmall"), t.bodySmall},
        {QStringLiteral("bodyXs"), OrvantaTextThemeX::bodyXs(t)},
        {QStringLiteral("titleLarge"), t.titleLarge},
        {QStringLiteral("titleMedium"), t.titleMedium},
        {QStringLiteral("titleSmall"), t.titleSmall},
        {QStringLiteral("titleXs"), OrvantaTextThemeX::titleXs(t)},
        {QStringLiteral("headlineLarge"), t.headlineLarge},
        {QStringLiteral("headlineMedium"), t.headlineMedium},
        {QStringLiteral("headlineSmall"), t.headlineSmall},
        {QStringLiteral("displayMedium"), t.displayMedium},
        {QStringLiteral("displaySmall"), t.displaySmall},
    };
    // at() throws for a name that isn't in the map, so a misspelt row fails instead of comparing
    // with a default style.
    return styles.at(name);
}

} // namespace

// Qt Test runs a function ending in _data first and then calls its partner once for each row.
class TestTextStyles : public QObject {
    Q_OBJECT

private slots:
    void extraSmallSizes() {
        const AppTextTheme& t = tt();
        const TextStyle xxs = OrvantaTextThemeX::labelXxs(t);
        QCOMPARE(xxs.fontSize, 8.0);
        QCOMPARE(xxs.lineHeight, 1.1);
        // Only size and line height are fixed numbers here; weight and letter spacing must follow
        // labelSmall, whatever the theme gives it.
        QCOMPARE(xxs.fontWeight, t.labelSmall.fontWeight);
        QCOMPARE(xxs.letterSpacing, t.labelSmall.letterSpacing);
        QCOMPARE(OrvantaTextThemeX::titleXs(t).fontSize, 12.0);
        QCOMPARE(OrvantaTextThemeX::titleXs(t).fontWeight, t.titleSmall.fontWeight);
        QCOMPARE(OrvantaTextThemeX::bodyXs(t).fontSize, 11.0);
        QCOMPARE(OrvantaTextThemeX::labelXs(t).lineHeight, 1.15);
    }

    void textStyleTable_data() {
        // The order of the columns must match the order in which the row helper streams its
        // values, and QFETCH finds them by these names.
        QTest::addColumn<UITextRole>("role");
        QTest::addColumn<UIRegion>("region");
        QTest::addColumn<DeviceClass>("device");
        QTest::addColumn<QString>("expected");
        using R = UITextRole;
        using G = UIRegion;
        using D = DeviceClass;
        auto row = [](const char* name, R role, G region, D device, const char* expected) {
            QTest::newRow(name) << role << region << device << QString::fromLatin1(expected);
        };
        // Label rule: the whole table, desktop and mobile columns.
        struct LabelRow {
            // Becomes part of the row's name, as in "label sidebar desktop", which is what a
            // failure report shows.
            const char* name;
            G region;
            const char* desktop;
            const char* mobile;
        };
        const LabelRow labels[] = {
            {"content", G::content, "labelMedium", "labelMedium"},
            {"tab", G::tab, "labelSmall", "labelMedium"},
            {"toolbar", G::toolbar, "labelMedium", "labelLarge"},
            {"titleBar", G::titleBar, "labelSmall", "labelMedium"},
            {"treeView", G::treeView, "labelXs", "labelMedium"},
            {"resultView", G::resultView, "labelXs", "labelMedium"},
            {"dialog", G::dialog, "labelMedium", "labelLarge"},
            {"sidebar", G::sidebar, "labelXxs", "labelMedium"},
            {"search", G::search, "labelMedium", "labelMedium"},
            {"contextMenu", G::contextMenu, "labelSmall", "labelMedium"},
            {"snackbar", G::snackbar, "labelMedium", "labelMedium"},
        };
        // Eleven regions with two devices each give 22 rows. The sidebar entry, for example,
        // expects labelXxs on desktop and labelMedium on mobile.
        for (const LabelRow& l : labels) {
            row(qPrintable(QStringLiteral("label %1 desktop").arg(QLatin1String(l.name))), R::label, l.region,
                D::desktop, l.desktop);
            row(qPrintable(QStringLiteral("label %1 mobile").arg(QLatin1String(l.name))), R::label, l.region,
                D::mobile, l.mobile);
        }
        // A tablet follows mobile only where the rule tests for desktop.
        row("label sidebar tablet", R::label, G::sidebar, D::tablet, "labelMedium");
        // Tree view and toolbar keep their desktop style on a tablet: labelXs where mobile has
        // labelMedium, and labelMedium where mobile has labelLarge.
        row("label treeView tablet", R::label, G::treeView, D::tablet, "labelXs");
        row("label toolbar tablet", R::label, G::toolbar, D::tablet, "labelMedium");

        row("body treeView desktop", R::body, G::treeView, D::desktop, "bodyXs");
        row("body resultView desktop", R::body, G::resultView, D::desktop, "bodyXs");
        // A tab's body text is smaller on desktop only, while search keeps bodyMedium on all three
        // devices.
        row("body tab desktop", R::body, G::tab, D::desktop, "bodySmall");
        row("body tab tablet", R::body, G::tab, D::tablet, "bodyMedium");
        row("body search desktop", R::body, G::search, D::desktop, "bodyMedium");
        row("body search tablet", R::body, G::search, D::tablet, "bodyMedium");
        row("body search mobile", R::body, G::search, D::mobile, "bodyMedium");

        row("title treeView desktop", R::title, G::treeView, D::desktop, "titleXs");
        // Off the desktop a tree view title leaves the title styles and uses bodyMedium, the same
        // for mobile and tablet.
        row("title treeView mobile", R::title, G::treeView, D::mobile, "bodyMedium");
        row("title treeView tablet", R::title, G::treeView, D::tablet, "bodyMedium");
        row("title contextMenu desktop", R::title, G::contextMenu, D::desktop, "titleSmall");
        row("title content desktop", R::title, G::content, D::desktop, "titleSmall");
        row("title content mobile", R::title, G::content, D::mobile, "titleMedium");
        row("title toolbar desktop", R::title, G::toolbar, D::desktop, "titleMedium");
        row("title toolbar tablet", R::title, G::toolbar, D::tablet, "titleMedium");
        // On mobile a dialog title is one step larger than a content or sidebar title: titleLarge
        // against titleMedium.
        row("title dialog mobile", R::title, G::dialog, D::mobile, "titleLarge");
        row("title sidebar mobile", R::title, G::sidebar, D::mobile, "titleMedium");

        // Sidebar and title bar sit one step below content: headlineSmall against headlineMedium
        // on desktop. On a tablet, content goes up to headlineLarge.
        row("headline sidebar desktop", R::headline, G::sidebar, D::desktop, "headlineSmall");
        row("headline titleBar mobile", R::headline, G::titleBar, D::mobile, "headlineMedium");
        row("headline content desktop", R::headline, G::content, D::desktop, "headlineMedium");
        row("headline content tablet", R::headline, G::content, D::tablet, "headlineLarge");

        // Toolbar and snackbar get headline styles even for the display role; on desktop only the
        // content row here reaches a display style.
        row("display toolbar desktop", R::display, G::toolbar, D::desktop, "headlineSmall");
        row("display snackbar desktop", R::display, G::snackbar, D::desktop, "headlineMedium");
        row("display content desktop", R::display, G::content, D::desktop, "displaySmall");
        row("display dialog mobile", R::display, G::dialog, D::mobile, "displayMedium");
    }
    void textStyleTable() {
        QFETCH(UITextRole, role);
        QFETCH(UIRegion, region);
        QFETCH(DeviceClass, device);
        QFETCH(QString, expected);
        // Compares whole styles, not names, so two names whose styles are equal in the theme can't
        // be told apart here.
        QCOMPARE(OrvantaTextStylesX::textStyle(tt(), role, region, device), named(expected));
    }

    void stylesComeFromTheCurrentTheme() {
        const AppThemeData& dark = buildDarkTheme();
        const TextStyle s =
            OrvantaTextStylesX::textStyle(dark.textTheme, UITextRole::label, UIRegion::sidebar);
        QCOMPARE(s.fontSize, 8.0);
        QCOMPARE(s.lineHeight, 1.1);
        QCOMPARE(s.color, dark.colorScheme.onSurface);
        // Makes sure the two themes differ in this colour; otherwise the check above would also
        // pass for a style taken from the light theme.
        QVERIFY(s.color != buildLightTheme().colorScheme.onSurface);
    }

    void buttonStylesTakeTheRegionsLabel() {
        const ButtonStyle desktop =
            OrvantaButtonStylesX::filledButtonStyle(tt(), UIRegion::dialog, DeviceClassX::deviceClass());
        QCOMPARE(desktop.kind, ButtonKind::filled);
        QCOMPARE(desktop.labelStyle, tt().labelMedium);
        QCOMPARE(
            OrvantaButtonStylesX::filledButtonStyle(tt(), UIRegion::dialog, DeviceClass::mobile).labelStyle,
            tt().labelLarge);
        // The device is left out here as well; labelXs is the tree view's label on desktop and
        // tablet, not on mobile.
        QCOMPARE(OrvantaButtonStylesX::outlinedButtonStyle(tt(), UIRegion::treeView).labelStyle,
                 OrvantaTextThemeX::labelXs(tt()));
        QCOMPARE(OrvantaButtonStylesX::textButtonStyle(tt(), UIRegion::sidebar).kind, ButtonKind::text);
        QCOMPARE(OrvantaButtonStylesX::iconButtonSize(DeviceClass::desktop), 18);
        QCOMPARE(OrvantaButtonStylesX::iconButtonSize(DeviceClass::tablet), 20);
    }

    void layoutDeviceClassByScreen_data() {
        QTest::addColumn<bool>("desktopLayout");
        QTest::addColumn<QSizeF>("screen");
        QTest::addColumn<DeviceClass>("expected");
        // The desktop flag wins over the size: 390x844 would otherwise be below the tablet sizes
        // in the next rows.
        QTest::newRow("desktop") << true << QSizeF(390, 844) << DeviceClass::desktop;
        QTest::newRow("700x1000") << false << QSizeF(700, 1000) << DeviceClass::tablet;
        // The limit is inclusive: a shorter side of 600 still gives a tablet, while 599 in the
        // next row gives mobile even with a longer side of 1000.
        QTest::newRow("1000x600 landscape") << false << QSizeF(1000, 600) << DeviceClass::tablet;
        QTest::newRow("599x1000") << false << QSizeF(599, 1000) << DeviceClass::mobile;
    }
    void layoutDeviceClassByScreen() {
        QFETCH(bool, desktopLayout);
        QFETCH(QSizeF, screen);
        QFETCH(DeviceClass, expected);
        QCOMPARE(layoutDeviceClass(desktopLayout, screen), expected);
    }
};

ORV_TEST_GUILESS_MAIN(TestTextStyles)

} // namespace tst_text_styles

#include "tst_text_styles.moc"
