#include "core/theme/ui/ui_context.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>
#include <QWidget>

#include "core/l10n/app_locale.h"
#include "core/scope/resettable_provider_scope.h"
#include "core/theme/text_styles.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/form_wheel_guard.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

namespace {

QPointer<UiContext>& currentContext() {
    static QPointer<UiContext> ctx;
    return ctx;
}

Brightness platformBrightness() {
    // Qt 6.4 has no colour-scheme hint; the platform palette tells it: light
    // text on a dark window means a dark desktop. Read once, before any
    // context replaced the application palette with its own.
    static const Brightness brightness = [] {
        const QPalette p = QGuiApplication::palette();
        return p.color(QPalette::WindowText).lightness() > p.color(QPalette::Window).lightness()
                   ? Brightness::dark
                   : Brightness::light;
    }();
    return brightness;
}

} // namespace

// Qt's own texts in the language of the moment. Installed once for the
// context's life, it changes its language inside: Qt sends a language
// change of its own for every translator installed or removed, and the
// widgets are to see one per switch, the context's.
class UiContext::QtTexts : public QTranslator {
public:
    // English, Qt's own language, and a language without a file: none.
    void setLanguage(const QString& localeName) {
        auto texts = std::make_unique<QTranslator>();
        if (texts->load(QStringLiteral("qtbase_") + localeName,
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            m_texts = std::move(texts);
        else
            m_texts.reset();
    }

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        return m_texts ? m_texts->translate(context, sourceText, disambiguation, n) : QString();
    }
    bool isEmpty() const override { return !m_texts || m_texts->isEmpty(); }

private:
    std::unique_ptr<QTranslator> m_texts;
};

UiContext::UiContext(ResettableProviderScope& scopes, Options options, QObject* parent)
    : QObject(parent), m_scopes(scopes), m_options(options), m_previous(currentContext()) {
    m_systemBrightness = options.systemBrightness ? *options.systemBrightness : platformBrightness();
    currentContext() = this;
    if (m_options.applyToApplication) {
        // The first page's logo decodes while the fonts load.
        prefetchProductLogo();
        loadAppFonts();
        // One look on every platform: Fusion under the program's style sheet.
        if (QApplication::style()->name() != QLatin1String("fusion")) {
            if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
                QApplication::setStyle(fusion);
        }
        m_wheelGuard = new FormWheelGuard(this);
        qApp->installEventFilter(m_wheelGuard);
        m_qtTexts = std::make_unique<QtTexts>();
        QCoreApplication::installTranslator(m_qtTexts.get());
    }
    connect(&m_scopes, &ResettableProviderScope::scopeReplaced, this, [this](AppScope* scope) {
        follow(*scope);
        refresh();
    });
    follow(m_scopes.scope());
    // Language and theme are unset here, so this applies both.
    refresh();
}

UiContext::~UiContext() {
    if (m_qtTexts)
        QCoreApplication::removeTranslator(m_qtTexts.get());
    if (currentContext() == this)
        currentContext() = m_previous;
}

UiContext* UiContext::current() {
    return currentContext().data();
}

DeviceType UiContext::deviceType() const {
    return m_scopes.scope().read(deviceTypeProvider);
}

void UiContext::follow(AppScope& scope) {
    // The holders live in the scope and die with it, taking these
    // connections along.
    connect(&scope.read(appLocalizationsProvider), &StateHolder::changed, this, &UiContext::refresh);
    connect(&scope.read(themeControllerProvider), &StateHolder::changed, this, &UiContext::refresh);
}

void UiContext::refresh() {
    AppScope& scope = m_scopes.scope();
    const AppLocalizations* l10n = &scope.read(appLocalizationsProvider).l10n();
    m_mode = scope.read(themeControllerProvider).state();
    const Brightness brightness = m_mode == ThemeMode::dark    ? Brightness::dark
                                  : m_mode == ThemeMode::light ? Brightness::light
                                                               : m_systemBrightness;
    const AppThemeData* theme = brightness == Brightness::dark ? &buildDarkTheme() : &buildLightTheme();

    const bool localeMoved = l10n != m_l10n;
    const bool themeMoved = theme != m_theme;
    m_l10n = l10n;
    m_theme = theme;
    if (themeMoved) {
        applyTheme();
        emit themeChanged();
    }
    if (localeMoved) {
        // Qt hands a LanguageChange on from each window to all its children.
        if (m_options.applyToApplication) {
            m_qtTexts->setLanguage(l10n->localeName());
            const QWidgetList windows = QApplication::topLevelWidgets();
            for (QWidget* w : windows)
                QCoreApplication::postEvent(w, new QEvent(QEvent::LanguageChange));
        }
        emit localeChanged();
    }
    if (themeMoved || localeMoved)
        emit changed();
}

void UiContext::applyTheme() {
    if (!m_options.applyToApplication)
        return;
    QApplication::setFont(toQFont(m_theme->textTheme.bodyMedium));
    QApplication::setPalette(buildPalette(*m_theme));
    qApp->setStyleSheet(buildStyleSheet(*m_theme));
}

} // namespace orv
