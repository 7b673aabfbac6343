/*
 * Checks the colour and theme layer numerically, from single colour conversions up to the
 * assembled themes. The first tests convert known ARGB values to hue, chroma and tone and back.
 * The next ones build palettes and schemes from the application seed colour and measure them with
 * the two local helpers, contrast() and hueDistance(). The last ones compare the finished light
 * and dark themes with fixed settings and follow a theme controller through two separate scopes.
 */
#include <QtTest>

#include <cmath>

#include "core/scope/app_scope.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_color.h"
#include "core/theme/theme_controller.h"
#include "core/utils/color_super_utils.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_theme_data {

namespace {

// WCAG contrast ratio of two opaque colours.
double contrast(Argb a, Argb b) {
    // Each channel is scaled to 0..1 and its sRGB transfer curve undone before weighting, because
    // the weights hold for linear light. The alpha byte is never read, so a translucent colour
    // would be measured as if it were opaque.
    auto luminance = [](Argb c) {
        auto lin = [](int v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(argbRed(c)) + 0.7152 * lin(argbGreen(c)) + 0.0722 * lin(argbBlue(c));
    };
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    // The lighter colour goes on top whatever the argument order, so the result is at least 1.
    // White on black gives 1.05 / 0.05 = 21, and the added 0.05 also keeps the divisor from being
    // zero.
    return la > lb ? la / lb : lb / la;
}

// Hues lie on a circle, so the shorter way round counts: 350 and 10 differ by 340, which becomes
// 20. The result stays within 0 to 180, which lets callers use a plain upper limit.
double hueDistance(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

} // namespace

// The class has Q_OBJECT inside a source file, so the moc include at the end is required. Without
// it the slots would have no meta-object code to run through.
class TestThemeData : public QObject {
    Q_OBJECT

private slots:
    // Published CAM16/HCT values of the sRGB primaries; a wrong constant in
    // the viewing conditions or the adaptation shows up here.
    void hctOfKnownColours_data() {
        // Qt Test calls the _data slot first and then runs the slot of the same name once per row.
        // Column names and types here must match the QFETCH lines there, which is why the colours
        // carry the u suffix.
        QTest::addColumn<quint32>("argb");
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("chroma");
        QTest::addColumn<double>("tone");
        QTest::newRow("red") << 0xFFFF0000u << 27.408 << 113.357 << 53.233;
        QTest::newRow("green") << 0xFF00FF00u << 142.139 << 108.410 << 87.737;
        QTest::newRow("blue") << 0xFF0000FFu << 282.788 << 87.230 << 32.302;
        QTest::newRow("white") << 0xFFFFFFFFu << 209.492 << 2.869 << 100.0;
    }
    void hctOfKnownColours() {
        QFETCH(quint32, argb);
        QFETCH(double, hue);
        QFETCH(double, chroma);
        QFETCH(double, tone);
        const Hct h = Hct::fromArgb(argb);
        // The table is rounded to three decimals, so the comparison allows 0.01. The message
        // prints the measured value, which a bare QVERIFY would not show.
        QVERIFY2(std::abs(h.hue() - hue) < 0.01, qPrintable(QString::number(h.hue())));
        QVERIFY2(std::abs(h.chroma() - chroma) < 0.01, qPrintable(QString::number(h.chroma())));
        QVERIFY2(std::abs(h.tone() - tone) < 0.01, qPrintable(QString::number(h.tone())));
        // And back: the solver finds the same colour again.
        QCOMPARE(Hct::from(h.hue(), h.chroma(), h.tone()).toArgb(), argb);
    }

    void tonalPaletteKeepsHueAndHitsTone() {
        const Hct seed = Hct::fromArgb(AppColorSchemes::seed);
        const TonalPalette palette(seed.hue(), 36);
        // Tones 0 and 100 are pure black and white at any hue, so they can be compared exactly.
        QCOMPARE(palette.tone(0), 0xFF000000u);
        QCOMPARE(palette.tone(100), 0xFFFFFFFFu);
        for (int tone : {10, 20, 30, 40, 50, 60, 70, 80, 90, 95}) {
            const Hct h = Hct::fromArgb(palette.tone(tone));
            // The palette returns 8-bit channels, so reading a colour back cannot give the
            // requested tone exactly. Tone and hue are therefore checked within limits.
            QVERIFY2(std::abs(h.tone() - tone) < 0.5,
                     qPrintable(QStringLiteral("tone %1: %2").arg(tone).arg(h.tone())));
            QVERIFY2(hueDistance(h.hue(), seed.hue()) < 3.0,
                     qPrintable(QStringLiteral("tone %1: hue %2").arg(tone).arg(h.hue())));
        }
    }

    void schemesFollowTheSeedWithReplacedSurfaces() {
        const ColorScheme& light = AppColorSchemes::light();
        const ColorScheme& dark = AppColorSchemes::dark();
        QCOMPARE(light.brightness, Brightness::light);
        QCOMPARE(dark.brightness, Brightness::dark);
        QCOMPARE(light.surface, 0xFFFFFFFFu);
        QCOMPARE(dark.surface, 0xFF242424u);

        const double seedHue = Hct::fromArgb(AppColorSchemes::seed).hue();
        QVERIFY(hueDistance(Hct::fromArgb(light.primary).hue(), seedHue) < 2.0);
        QVERIFY(hueDistance(Hct::fromArgb(dark.primary).hue(), seedHue) < 2.0);
        // Light primary is dark on light surfaces, dark primary light.
        QVERIFY(lstarFromArgb(light.primary) < 50);
        QVERIFY(lstarFromArgb(dark.primary) > 50);

        // Every "on" colour is readable on its role in both schemes.
        for (const ColorScheme* s : {&light, &dark}) {
            // The limits are the WCAG ratios: 4.5 for normal text, 7.0 for the enhanced level
            // asked of the main text colour, and 3.0 for large text and interface parts.
            QVERIFY(contrast(s->onPrimary, s->primary) >= 4.5);
            QVERIFY(contrast(s->onPrimaryContainer, s->primaryContainer) >= 4.5);
            QVERIFY(contrast(s->onSecondaryContainer, s->secondaryContainer) >= 4.5);
            QVERIFY(contrast(s->onError, s->error) >= 4.5);
            QVERIFY(contrast(s->onSurface, s->surface) >= 7.0);
            QVERIFY(contrast(s->onSurface, s->surfaceContainerHigh) >= 7.0);
            QVERIFY(contrast(s->onSurfaceVariant, s->surface) >= 4.5);
            QVERIFY(contrast(s->primary, s->surface) >= 3.0);
        }
        // Surface containers step away from the page: lowest to highest.
        QVERIFY(lstarFromArgb(light.surfaceContainerLowest) > lstarFromArgb(light.surfaceContainerHigh));
        // The direction flips between the schemes: in the light one the lowest container has the
        // highest lightness, in the dark one the lowest.
        QVERIFY(lstarFromArgb(dark.surfaceContainerLowest) < lstarFromArgb(dark.surfaceContainerHigh));
    }

    void themesCarryTheComponentSettings() {
        const AppThemeData& light = buildLightTheme();
        const AppThemeData& dark = buildDarkTheme();
        QCOMPARE(light.scaffoldBackground, 0xFFFFFFFFu);
        QCOMPARE(dark.scaffoldBackground, 0xFF242424u);

        const TextStyle& labelLarge = light.textTheme.labelLarge;
        QCOMPARE(labelLarge.family, QStringLiteral("Roboto"));
        QCOMPARE(labelLarge.fontWeight, 600);
        QCOMPARE(labelLarge.letterSpacing, 0.1);
        QCOMPARE(light.textTheme.labelMedium.fontWeight, 500);
        QCOMPARE(light.textTheme.labelMedium.letterSpacing, 0.1);
        QCOMPARE(light.textTheme.titleMedium.fontWeight, 500);
        QCOMPARE(light.textTheme.bodySmall.lineHeight, 1.3);
        QCOMPARE(dark.textTheme.bodyMedium.color, dark.colorScheme.onSurface);
        QCOMPARE(dark.textTheme.displaySmall.color, dark.colorScheme.onSurface);

        const InputDecorationSettings& in = light.inputDecoration;
        QCOMPARE(in.cornerRadius, 10);
        QCOMPARE(in.contentPaddingHorizontal, 12);
        QCOMPARE(in.contentPaddingVertical, 10);
        QCOMPARE(in.fillColor, light.colorScheme.surface);
        QCOMPARE(in.borderColor, argbWithOpacity(light.colorScheme.outline, 0.6));
        // 0.6 * 255 is exactly 153, so this pins the alpha byte itself, independently of the
        // helper used for the expected value above.
        QCOMPARE(argbAlpha(in.borderColor), 153);
        QCOMPARE(in.focusedBorderColor, light.colorScheme.primary);
        QCOMPARE(in.focusedBorderWidth, 1.5);
        QCOMPARE(in.errorBorderWidth, 1.3);
        QCOMPARE(argbAlpha(in.hintColor), 179);
        QCOMPARE(in.errorStyle.fontSize, 12.0);
        QCOMPARE(in.errorStyle.lineHeight, 1.2);
        QCOMPARE(in.errorStyle.color, light.colorScheme.error);

        // The whole struct is compared at once, so a change to any compared field fails here. The
        // outer parentheses keep the commas inside the braces from being taken as macro argument
        // separators.
        QCOMPARE(light.filledButton, (ButtonSettings{10, 20, 12, 64, 40, light.colorScheme.primary,
                                                     light.colorScheme.onPrimary, 0}));
        QCOMPARE(light.outlinedButton.borderColor, light.colorScheme.outline);
        QCOMPARE(light.outlinedButton.foreground, light.colorScheme.primary);
        QCOMPARE(light.textButton.cornerRadius, 8);
        QCOMPARE(dark.tooltip.background, dark.colorScheme.surfaceContainerHigh);
        QCOMPARE(dark.tooltip.borderColor, dark.colorScheme.outlineVariant);
        QCOMPARE(dark.tooltip.textStyle.color, dark.colorScheme.onSurface);
        QCOMPARE(dark.topBar.background, dark.colorScheme.surface);
    }

    void themeModeStartsAtSystemInEveryScope() {
        auto scope = std::make_unique<AppScope>();
        ThemeController& controller = scope->read(themeControllerProvider);
        QCOMPARE(controller.state(), ThemeMode::system);
        // The spy counts only signals sent after it is created, so it has to exist before the
        // first setter. Two setDark() calls must then give one signal, because the second leaves
        // the state unchanged.
        QSignalSpy spy(&controller, &StateHolder::changed);
        controller.setDark();
        controller.setDark();
        QCOMPARE(controller.state(), ThemeMode::dark);
        QCOMPARE(spy.count(), 1);
        controller.setLight();
        QCOMPARE(controller.state(), ThemeMode::light);
        // The new scope replaces the old one, so the controller is read again from it instead of
        // through the earlier reference. Starting at system again shows that the light setting did
        // not carry over.
        scope = std::make_unique<AppScope>();
        QCOMPARE(scope->read(themeControllerProvider).state(), ThemeMode::system);
    }
};

ORV_TEST_GUILESS_MAIN(TestThemeData)

} // namespace tst_theme_data

#include "tst_theme_data.moc"
