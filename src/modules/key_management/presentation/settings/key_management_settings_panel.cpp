/*
 * Hosts the module's settings: a list of tabs and, one at a time, the screen a tab opens, both as
 * pages of one stacked widget under a shared header. m_tabs pairs each title and icon with a
 * factory, so a screen is created when its tab is opened and deleted when it is left. openTab()
 * builds the screen, navigateTo() swaps it in and navigateBack() returns to the list; both go
 * through show(), which fades the page in and updates the header.
 */
#include "modules/key_management/presentation/settings/key_management_settings_panel.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/components/widgets/notice_bar.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/key_management/presentation/settings/export_template_screen.h"
#include "modules/key_management/presentation/settings/key_configuration_settings_screen.h"
#include "modules/key_management/presentation/settings/txt_options_settings_screen.h"

namespace orv {

KeyManagementSettingsPanel::KeyManagementSettingsPanel(AppScope& scope, int tenantId,
                                                       std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenantId(tenantId), m_onClose(std::move(onClose)) {
    const AppLocalizations& l = BuildContextX::l10n(this);
    const ColorScheme& c = BuildContextX::colors(this);
    // The order of m_tabs is the order of the buttons and the index openTab() takes. The factories
    // create their screens without a parent; the stacked widget becomes the owner when
    // navigateTo() adds them.
    m_tabs = {{l.pick(u"Konfiguration", u"Configuration", u"Configuration", u"Configurazione"),
               QStringLiteral("tune"),
               [](AppScope& s, int tenant) { return new KeyConfigurationSettingsScreen(s, tenant); }}};
    const QString categories =
        l.pick(u"Schlüsselkategorien", u"Key categories", u"Catégories de clés", u"Categorie di chiavi");
    const QString uses =
        l.pick(u"Benutzungsarten", u"Types of use", u"Types d'utilisation", u"Tipi di utilizzo");
    const TxtOptionsSettingsScreen::Config categoryScreen{
        KeyTxtKind::keyCategory,
        categories,
        l.pick(u"Kategorie", u"Category", u"Catégorie", u"Categoria"),
        QStringLiteral("category"),
        QStringLiteral("category"),
        l.pick(u"Keine Kategorien vorhanden.", u"No categories available.", u"Aucune catégorie disponible.",
               u"Nessuna categoria disponibile.")};
    const TxtOptionsSettingsScreen::Config useScreen{
        KeyTxtKind::typeOfUse,
        uses,
        l.pick(u"Benutzungsart", u"Type of use", u"Type d'utilisation", u"Tipo di utilizzo"),
        QStringLiteral("label"),
        QStringLiteral("label_off"),
        l.pick(u"Keine Benutzungsarten vorhanden.", u"No types of use available.",
               u"Aucun type d'utilisation disponible.", u"Nessun tipo di utilizzo disponibile.")};
    // Both text lists use the same screen class and differ in their Config alone. Each factory
    // captures its own copy, since these locals are gone when the constructor returns.
    for (const TxtOptionsSettingsScreen::Config& config : {categoryScreen, useScreen})
        m_tabs.append({config.title, config.itemIcon, [config](AppScope& s, int tenant) {
                           return new TxtOptionsSettingsScreen(s, tenant, config);
                       }});
    m_tabs.append(
        {l.pick(u"Exportvorlage", u"Export template", u"Modèle d'exportation", u"Modello di esportazione"),
         QStringLiteral("description"), [this](AppScope& s, int tenant) {
             // m_notices is still unset at this point, but the factory reads it through this when
             // the tab is opened, after the constructor has finished. The QPointer makes a late
             // notice a no-op if the bar is gone by then.
             return new ExportTemplateScreen(s, tenant,
                                             [notices = QPointer<NoticeBar>(m_notices)](const QString& text) {
                                                 if (notices)
                                                     notices->showNotice(text);
                                             });
         }});

    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the surface colour set below would not show.
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("keySettingsPanel"));
    setStyleSheet(QStringLiteral("#keySettingsPanel { background: %1; }").arg(cssColor(c.surface)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 6, 8, 6);
    const QColor iconColor = toQColor(c.onSurfaceVariant);
    // The back button sits in a slot of fixed size, so hiding it on the list page does not shift
    // the title to the left.
    m_backSlot = new QWidget(this);
    m_backSlot->setFixedSize(32, 32);
    m_back = new QToolButton(m_backSlot);
    m_back->setAutoRaise(true);
    m_back->setFixedSize(32, 32);
    m_back->setIcon(materialIcon(QStringLiteral("arrow_back"), 20, iconColor));
    m_back->setToolTip(l.pick(u"Zurück", u"Back", u"Retour", u"Indietro"));
    connect(m_back, &QToolButton::clicked, this, &KeyManagementSettingsPanel::navigateBack);
    header->addWidget(m_backSlot);
    m_title = new QLabel(this);
    applyTextStyle(m_title, BuildContextX::textStyle(m_title, UITextRole::title, UIRegion::sidebar));
    header->addWidget(m_title, 1);
    m_close = new QToolButton(this);
    m_close->setAutoRaise(true);
    m_close->setFixedSize(32, 32);
    m_close->setIcon(materialIcon(QStringLiteral("close"), 20, iconColor));
    m_close->setToolTip(l.pick(u"Schließen", u"Close", u"Fermer", u"Chiudi"));
    connect(m_close, &QToolButton::clicked, this, [this] {
        // A panel may be created without a close handler; the button then does nothing.
        if (m_onClose)
            m_onClose();
    });
    header->addWidget(m_close);
    column->addLayout(header);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    m_body = new QStackedWidget(this);
    column->addWidget(m_body, 1);

    auto* scroll = new QScrollArea(m_body);
    scroll->setObjectName(QStringLiteral("settings-list"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* listColumn = new QVBoxLayout(content);
    listColumn->setContentsMargins(16, 16, 16, 16);
    listColumn->setSpacing(8);
    auto* headline = new QLabel(
        l.pick(u"Schlüsselverwaltung", u"Key management", u"Gestion des clés", u"Gestione chiavi"), content);
    applyTextStyle(headline, BuildContextX::textStyle(headline, UITextRole::headline, UIRegion::sidebar));
    listColumn->addWidget(headline);
    auto* intro = new QLabel(
        l.pick(u"Folgende Einstellungen sind verfügbar:", u"The following settings are available:",
               u"Les paramètres suivants sont disponibles :", u"Sono disponibili le seguenti impostazioni:"),
        content);
    intro->setWordWrap(true);
    applyTextStyle(intro, BuildContextX::textStyle(intro, UITextRole::body, UIRegion::sidebar));
    listColumn->addWidget(intro);
    auto* box = new QFrame(content);
    box->setObjectName(QStringLiteral("keySettingsTabs"));
    box->setStyleSheet(QStringLiteral("#keySettingsTabs { border: 1px solid %1; border-radius: 10px; }")
                           .arg(cssColor(c.outlineVariant)));
    auto* buttons = new QVBoxLayout(box);
    buttons->setContentsMargins(8, 8, 8, 8);
    buttons->setSpacing(8);
    for (int i = 0; i < m_tabs.size(); ++i) {
        auto* button = new QPushButton(m_tabs[i].title, box);
        applyButtonStyle(button, BuildContextX::outlinedButtonStyle(button, UIRegion::sidebar));
        // Appended to the existing style sheet, because setting the rule alone would throw away
        // whatever style the button already has.
        button->setStyleSheet(button->styleSheet() + QStringLiteral(" QPushButton { text-align: left; }"));
        button->setIcon(materialIcon(m_tabs[i].icon, 18, toQColor(c.primary)));
        // i is captured by value, so each button keeps its own tab index after the loop has moved
        // on.
        connect(button, &QPushButton::clicked, this, [this, i] { openTab(i); });
        buttons->addWidget(button);
        m_tabButtons.append(button);
    }
    listColumn->addWidget(box);
    listColumn->addStretch(1);
    scroll->setWidget(content);
    m_list = scroll;
    m_body->addWidget(m_list);

    // The short-lived notices of the screens, at the panel's bottom.
    m_notices = new NoticeBar(this);
    column->addWidget(m_notices);

    // One animation serves all pages. It acts on whichever page is current, so show() has to stop
    // it before changing pages.
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(kFadeMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    // The cast gives null when the current page has no opacity effect, and the step is then
    // skipped.
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_body->currentWidget()->graphicsEffect()))
            effect->setOpacity(value.toDouble());
    });
    // Once the page is fully opaque the effect has done its job. Setting null deletes it, and the
    // page paints directly again instead of through an offscreen image.
    connect(m_fade, &QVariantAnimation::finished, this,
            [this] { m_body->currentWidget()->setGraphicsEffect(nullptr); });
    updateHeader();
}

bool KeyManagementSettingsPanel::isFading() const {
    return m_fade->state() == QAbstractAnimation::Running;
}

// An index outside the tabs is ignored: with four tabs, -1 and 4 do nothing. Opening the tab that
// is already shown builds a fresh screen, so edits not saved in the old one are lost.
void KeyManagementSettingsPanel::openTab(int index) {
    if (index < 0 || index >= m_tabs.size())
        return;
    navigateTo(m_tabs[index].title, m_tabs[index].build(m_scope, m_tenantId));
}

void KeyManagementSettingsPanel::navigateTo(const QString& title, QWidget* screen) {
    // Deleting the old screen also takes it out of the stacked widget, so the stack holds the list
    // and at most one screen.
    delete m_screen;
    // Title and m_screen must be set before show(), whose updateHeader() call reads both.
    m_screenTitle = title;
    m_screen = screen;
    m_body->addWidget(screen);
    show(screen);
}

void KeyManagementSettingsPanel::navigateBack() {
    // The list becomes current before the screen is deleted, so the stack does not have to choose
    // a new page itself. The deletion can be immediate because the back button belongs to the
    // header and not to the screen being destroyed.
    show(m_list);
    delete m_screen;
    m_screenTitle.clear();
}

void KeyManagementSettingsPanel::show(QWidget* page) {
    // The incoming page fades in over the one it replaces: eased out when
    // a screen comes in, eased in on the way back to the list.
    m_fade->stop();
    // stop() does not emit finished, so an interrupted fade would leave its effect on the old
    // page, half transparent. It is removed by hand here.
    if (QWidget* previous = m_body->currentWidget())
        previous->setGraphicsEffect(nullptr);
    // The page owns the effect once it is set. The opacity is 0 before the page becomes current,
    // so it does not flash at full strength ahead of the fade.
    auto* effect = new QGraphicsOpacityEffect(page);
    effect->setOpacity(0.0);
    page->setGraphicsEffect(effect);
    m_body->setCurrentWidget(page);
    m_fade->setEasingCurve(page == m_list ? QEasingCurve::InCubic : QEasingCurve::OutCubic);
    m_fade->start();
    updateHeader();
}

void KeyManagementSettingsPanel::updateHeader() {
    // Having a screen is not enough: during navigateBack() it still exists while the list is
    // already current, and the header must then show the list's title without the back button.
    const bool onScreen = m_screen && m_body->currentWidget() == m_screen;
    m_back->setVisible(onScreen);
    m_title->setText(onScreen ? m_screenTitle
                              : BuildContextX::l10n(this).pick(u"Einstellungen", u"Settings", u"Paramètres",
                                                               u"Impostazioni"));
}

} // namespace orv
