#include "core/shell/views/shell_views.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/scope/app_scope.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

QWidget* createViewPlaceholder(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("viewPlaceholder"));
    // The user reads that the part is not there yet; which part it stands
    // for is for tests and the debugger, never for the screen.
    label->setProperty(kViewPlaceholderName, name);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(24);
    // Text and colour are set inside the callback because they depend on the language and the
    // theme, not on the name passed in.
    bindUi(label, [label] {
        label->setText(BuildContextX::l10n(label).pick(u"Noch nicht verfügbar", u"Not available yet",
                                                       u"Pas encore disponible", u"Non ancora disponibile"));
        TextStyle s = BuildContextX::textStyle(label, UITextRole::label, UIRegion::content);
        applyTextStyle(label, s.withColor(BuildContextX::colors(label).onSurfaceVariant));
    });
    return label;
}

QWidget* ShellViews::createModuleView(const ModuleView& view, QWidget* parent) const {
    // find() is used because operator[] would insert an empty entry and cannot be called in a
    // const method. The test of it->second covers a factory that was set empty, which would throw
    // when called.
    const auto it = m_views.find({view.tab, view.role});
    if (it != m_views.end() && it->second)
        return it->second(view, parent);
    return createViewPlaceholder(view.name, parent);
}

QWidget* ShellViews::createSearchPanel(const SearchPanelArgs& args, QWidget* parent) const {
    if (m_search)
        return m_search(args, parent);
    // The plain field has no panel to close, so args.onPanelClosed is not run for it.
    auto* field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("searchPlaceholder"));
    bindUi(field, [field] {
        field->setPlaceholderText(
            BuildContextX::l10n(field).pick(u"Suche", u"Search", u"Rechercher", u"Cerca"));
    });
    field->setFixedHeight(36);
    return field;
}

QWidget* ShellViews::createAccountMenu(const AccountMenuArgs& args, QWidget* parent) const {
    if (m_accountMenu)
        return m_accountMenu(args, parent);
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(createViewPlaceholder(QStringLiteral("AccountTenantMenu"), box));
    return box;
}

QWidget* ShellViews::createTopBarButton(TopBarButton button, QWidget* parent) const {
    const auto it = m_buttons.find(button);
    if (it != m_buttons.end() && it->second)
        return it->second(parent);
    // The enum has two values, so whatever is not mobileSearch is the account button.
    return createViewPlaceholder(button == TopBarButton::mobileSearch ? QStringLiteral("MobileSearchButton")
                                                                      : QStringLiteral("MobileAccountButton"),
                                 parent);
}

const Provider<ShellViews> shellViewsProvider{QStringLiteral("shellViewsProvider"),
                                              [](AppScope&) { return std::make_unique<ShellViews>(); }};

} // namespace orv
