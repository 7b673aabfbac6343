/*
 * Shows a tenant's key sets as a filtered, sorted list and runs the flows that create, edit,
 * delete and switch them. rebuild() is where loaded state reaches the widgets: the notifier, the
 * permission manager, the search field and setBusy() all lead to it, and it replaces the tiles
 * each time. Tile callbacks lead back into the screen's flows, which check m_busy and the write
 * permission, ask the user where needed and hand the change to the notifier. reporting() marks the
 * screen busy before the request goes out; its callback clears that mark and posts the outcome.
 */
#include "modules/key_management/presentation/settings/key_configuration_settings_screen.h"

#include <algorithm>

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/components/widgets/compact_switch.h"
#include "core/components/widgets/failed_load_view.h"
#include "core/components/widgets/flow_layout.h"
#include "core/components/widgets/mode_switch.h"
#include "core/messages/app_message_bus.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/permissions/module_keys.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/key_management/models/key_distribution_counts.h"
#include "modules/key_management/presentation/widgets/key_configuration_dialog.h"
#include "modules/key_management/presentation/widgets/key_overview_style.h"
#include "modules/key_management/services/export/key_pdf_service.h"
#include "shared/dialogs/widgets/question_dialogs.h"

namespace orv {

namespace {

// Fixed opaque colour of the active switch's track; unlike the other colours here it does not
// follow the theme.
constexpr Argb kGreen = 0xFF2E7D32;

// Shared by editKey() and toggleActive(), so both ways of deactivating a set are refused with the
// same words.
QString refusedDeactivation(const AppLocalizations& l) {
    return l.pick(u"Schlüssel mit offenen Ausgaben können nicht deaktiviert werden.",
                  u"Keys with open distributions cannot be deactivated.",
                  u"Les clés avec des remises en cours ne peuvent pas être désactivées.",
                  u"Le chiavi con consegne aperte non possono essere disattivate.");
}

// The icon's colour is taken from the parent's theme once, at creation. The tile's buttons pick up
// new colours when rebuild() replaces the tile.
QToolButton* iconButton(QWidget* parent, const QString& icon, const QString& tooltip) {
    auto* b = new QToolButton(parent);
    b->setFixedSize(28, 28);
    b->setToolTip(tooltip);
    b->setAutoRaise(true);
    b->setIcon(materialIcon(icon, 16, toQColor(BuildContextX::colors(parent).onSurfaceVariant)));
    return b;
}

// A pill: a small icon and a label text in a rounded, tinted box. Returns
// the text label.
QLabel* pill(QWidget* parent, QLayout* into, const QString& icon, const QString& text) {
    const ColorScheme& c = BuildContextX::colors(parent);
    auto* box = new QFrame(parent);
    // The name is there for the style sheet: its #keyInfoPill selector keeps the tinted background
    // on the box, where a bare declaration would also reach the two labels inside.
    box->setObjectName(QStringLiteral("keyInfoPill"));
    box->setStyleSheet(QStringLiteral("#keyInfoPill { background: %1; border-radius: 9px; }")
                           .arg(cssColor(argbWithOpacity(c.primary, 0.08))));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 1, 8, 1);
    row->setSpacing(4);
    auto* glyph = new QLabel(box);
    glyph->setPixmap(materialIconPixmap(icon, 12, toQColor(argbWithOpacity(c.onSurface, 0.6)),
                                        parent->devicePixelRatioF()));
    auto* label = new QLabel(text, box);
    applyKeyOverviewText(label, {.role = UITextRole::label, .opacity = 0.8});
    row->addWidget(glyph);
    row->addWidget(label);
    // Adding through the plain QLayout interface leaves the placement to the caller's layout, here
    // a FlowLayout that belongs to the same parent widget.
    into->addWidget(box);
    return label;
}

} // namespace

// ---------------------------------------------------------------- tile

KeyConfigurationTile::KeyConfigurationTile(const KeyModel& key, int open, int total, bool mayWrite,
                                           Actions actions, QWidget* parent)
    : QFrame(parent), m_key(key) {
    // The tile is a snapshot: key, counts and mayWrite are read once here and there is no setter.
    // Any change is shown by building a new tile, so the screen need not keep old tiles in step.
    const AppLocalizations& l = BuildContextX::l10n(parent);
    const ColorScheme& c = BuildContextX::colors(parent);
    const bool active = key.isActive();
    setObjectName(QStringLiteral("keyConfigurationTile"));
    // An active set gets a stronger border than an inactive one, opacity 0.6 against 0.2, and
    // onSurface stands in when the theme's outline colour is 0.
    setStyleSheet(
        QStringLiteral("#keyConfigurationTile { border: 1px solid %1; border-radius: 10px; }")
            .arg(cssColor(argbWithOpacity(c.outline ? c.outline : c.onSurface, active ? 0.6 : 0.2))));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 6, 8);
    column->setSpacing(6);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(materialIconPixmap(QStringLiteral("key"), 16,
                                       toQColor(active ? c.primary : argbWithOpacity(c.onSurface, 0.4)),
                                       devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* number = new QLabel(key.schluesselNummer, this);
    applyKeyOverviewText(number, {.weight = 700});
    titles->addWidget(number);
    if (!key.schluesselBeschreibung.isEmpty()) {
        auto* description = new QLabel(key.schluesselBeschreibung, this);
        applyKeyOverviewText(description, {.role = UITextRole::label, .opacity = 0.6});
        titles->addWidget(description);
    }
    row->addLayout(titles, 1);

    // An active set with keys out cannot be switched off.
    const bool canSwitch = mayWrite && !(active && open > 0);
    // An active set with 2 keys out gives canSwitch false, while an inactive one with 2 out may
    // still be switched on. When switching is not allowed an empty function is passed, so nothing
    // leads from this switch to toggleActive. The handler drops the switch's new value, because
    // the screen works out the direction from the key itself.
    m_switch = new CompactSwitch(
        {.value = active,
         .onChanged = canSwitch
                          ? std::function<void(bool)>([toggle = actions.toggleActive](bool) { toggle(); })
                          : std::function<void(bool)>(),
         .scale = 0.72,
         .tooltip = active ? l.pick(u"Deaktivieren", u"Deactivate", u"Désactiver", u"Disattiva")
                           : l.pick(u"Aktivieren", u"Activate", u"Activer", u"Attiva"),
         .activeTrackColor = kGreen},
        this);
    row->addWidget(m_switch);
    m_edit =
        iconButton(this, QStringLiteral("edit"), l.pick(u"Bearbeiten", u"Edit", u"Modifier", u"Modifica"));
    m_delete =
        iconButton(this, QStringLiteral("delete"), l.pick(u"Löschen", u"Delete", u"Supprimer", u"Elimina"));
    // mayWrite also covers the busy state, since rebuild() passes write && !m_busy. Delete stays
    // enabled for a set with open distributions; deleteKey() then refuses with a message that
    // tells the user why.
    m_edit->setEnabled(mayWrite);
    m_delete->setEnabled(mayWrite);
    // The callbacks are copied into the connections and called without a check, so edit and remove
    // must be set whenever mayWrite is true. Calling an empty std::function would throw.
    connect(m_edit, &QToolButton::clicked, this, actions.edit);
    connect(m_delete, &QToolButton::clicked, this, actions.remove);
    row->addWidget(m_edit);
    row->addWidget(m_delete);
    column->addLayout(row);

    auto* pills = new QWidget(this);
    auto* flow = new FlowLayout(pills, 5, 5);
    // Each call appends to m_pills, so the order of the calls below is the order pills() returns:
    // pieces, open, total and then the hook, if there is one.
    const auto add = [&](const QString& iconName, const QString& text) {
        m_pills.append(pill(pills, flow, iconName, text));
    };
    add(QStringLiteral("inventory_2"),
        QString::number(key.schluesselAnzahl) + l.pick(u" Stück", u" pieces", u" pièces", u" pezzi"));
    add(QStringLiteral("assignment"),
        QString::number(open) + l.pick(u" offen", u" open", u" ouvertes", u" aperte"));
    add(QStringLiteral("history"),
        QString::number(total) + l.pick(u" total", u" total", u" au total", u" totali"));
    // A hook number of 0 or less counts as no hook, so pills() returns three texts for such a set
    // and four for one with a hook.
    if (key.schluesselHaken > 0)
        add(QStringLiteral("sell"),
            l.pick(u"Haken ", u"Hook ", u"Crochet ", u"Gancio ") + QString::number(key.schluesselHaken));
    column->addWidget(pills);

    // A remark made up of blanks gets no label, which would otherwise leave an empty line in the
    // tile. The trimming is just for this test; the label shows the remark as stored.
    if (!key.schluesselBemerkung.trimmed().isEmpty()) {
        auto* remark = new QLabel(key.schluesselBemerkung, this);
        remark->setWordWrap(true);
        remark->setMaximumHeight(2 * remark->fontMetrics().lineSpacing() + 2);
        applyKeyOverviewText(remark, {.role = UITextRole::label, .opacity = 0.6});
        column->addWidget(remark);
    }
}

QStringList KeyConfigurationTile::pills() const {
    QStringList out;
    for (QLabel* p : m_pills)
        out.append(p->text());
    return out;
}

// ---------------------------------------------------------------- screen

KeyConfigurationSettingsScreen::KeyConfigurationSettingsScreen(AppScope& scope, int tenantId, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenantId(tenantId) {
    // The widgets are built first, then the state is watched, and rebuild() fills them last. That
    // order matters because rebuild() dereferences m_state and most of the widget pointers without
    // checking them.
    const AppLocalizations& l = BuildContextX::l10n(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_load = keyLoadStateView(m_scope, this);
    outer->addWidget(m_load);

    m_content = new QWidget(m_load);
    QWidget* content = m_content;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(l.pick(u"Schlüssel", u"Key", u"Clé", u"Chiave"), content);
    applyTextStyle(title, BuildContextX::textStyle(title, UITextRole::title, UIRegion::sidebar));
    titleRow->addWidget(title, 1);
    m_new = new QPushButton(l.pick(u"Neu", u"New", u"Nouveau", u"Nuovo"), content);
    applyButtonStyle(m_new, BuildContextX::filledButtonStyle(m_new, UIRegion::sidebar));
    m_new->setIcon(materialIcon(QStringLiteral("add"), 16, toQColor(BuildContextX::colors(this).onPrimary)));
    connect(m_new, &QPushButton::clicked, this, &KeyConfigurationSettingsScreen::createKey);
    titleRow->addWidget(m_new);
    column->addLayout(titleRow);

    m_search = new QLineEdit(content);
    m_search->setPlaceholderText(l.pick(u"Suchen", u"Search", u"Rechercher", u"Cerca"));
    // This action has no handler; it puts the magnifier inside the field as decoration.
    m_search->addAction(
        materialIcon(QStringLiteral("search"), 16, toQColor(BuildContextX::colors(this).onSurfaceVariant)),
        QLineEdit::LeadingPosition);
    QAction* clear = m_search->addAction(
        materialIcon(QStringLiteral("close"), 16, toQColor(BuildContextX::colors(this).onSurfaceVariant)),
        QLineEdit::TrailingPosition);
    clear->setToolTip(
        l.pick(u"Suche löschen", u"Clear search", u"Effacer la recherche", u"Cancella ricerca"));
    clear->setVisible(false);
    // Clearing goes through the field's own textChanged signal, so the handler below resets
    // m_query, hides this action and rebuilds the list without extra code here.
    connect(clear, &QAction::triggered, m_search, &QLineEdit::clear);
    // The handler calls rebuild(), which needs m_state. That holds because the constructor puts no
    // text into the field before m_state is assigned further down.
    connect(m_search, &QLineEdit::textChanged, this, [this, clear](const QString& text) {
        // Visibility follows the raw text, the filter the trimmed one: three blanks show the clear
        // action but leave the query empty, so the list stays unfiltered. Typing " Haus " filters
        // by "haus", the form matchesQuery() expects.
        clear->setVisible(!text.isEmpty());
        m_query = text.trimmed().toLower();
        rebuild();
    });
    column->addWidget(m_search);
    // An empty place for the mode switch, which rebuild() creates once the first state has loaded.
    // The slot fixes its position between the search field and the counters.
    m_modeSlot = new QWidget(content);
    m_modeSlot->setLayout(new QHBoxLayout);
    m_modeSlot->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_modeSlot);

    auto* stats = new QHBoxLayout;
    stats->setSpacing(8);
    // The order of these labels is a contract with rebuild(), which writes total, active and
    // inactive into m_counterValues by index. A tile added or moved here needs the same change
    // there.
    for (const QString& label :
         {l.pick(u"Gesamt", u"Total", u"Total", u"Totale"), l.pick(u"Aktiv", u"Active", u"Actif", u"Attivo"),
          l.pick(u"Inaktiv", u"Inactive", u"Inactif", u"Inattivo")}) {
        auto* tile = new QFrame(content);
        tile->setObjectName(QStringLiteral("keyStatTile"));
        tile->setStyleSheet(QStringLiteral("#keyStatTile { background: %1; border-radius: 8px; }")
                                .arg(cssColor(argbWithOpacity(BuildContextX::colors(this).primary, 0.06))));
        auto* box = new QVBoxLayout(tile);
        box->setContentsMargins(8, 6, 8, 6);
        box->setSpacing(0);
        auto* value = new QLabel(QStringLiteral("0"), tile);
        applyKeyOverviewText(value, {.weight = 700});
        auto* caption = new QLabel(label, tile);
        applyKeyOverviewText(caption, {.role = UITextRole::label, .opacity = 0.7});
        box->addWidget(value);
        box->addWidget(caption);
        stats->addWidget(tile, 1);
        m_counterValues.append(value);
    }
    column->addLayout(stats);
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    auto* scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* listHost = new QWidget;
    m_list = new QVBoxLayout(listHost);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(6);
    // The empty notice shares the list's layout with the tiles, and rebuild() inserts tiles ahead
    // of it. Its parent, the list host, is also what rebuild() uses as the tiles' parent.
    m_empty = new QWidget(listHost);
    auto* emptyColumn = new QVBoxLayout(m_empty);
    m_emptyIcon = new QLabel(m_empty);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    m_emptyText = keyOverviewNotice(m_empty);
    emptyColumn->addSpacing(24);
    emptyColumn->addWidget(m_emptyIcon);
    emptyColumn->addWidget(m_emptyText);
    m_list->addWidget(m_empty);
    // The stretch stays last and takes up the spare height, so a short list sits at the top
    // instead of being spread over the scroll area.
    m_list->addStretch(1);
    scroll->setWidget(listHost);
    column->addWidget(scroll, 1);
    m_load->addPage(content);

    m_state = scope.watch(keyManagementDrawerProvider, tenantId);
    connect(m_state.get(), &StateHolder::changed, this, &KeyConfigurationSettingsScreen::rebuild);
    // A change of permissions rebuilds the list too, so the "Neu" button and the tiles' actions
    // follow the user's rights without a reload of the keys.
    connect(&scope.read(actionPermissionsManagerProvider), &StateHolder::changed, this,
            &KeyConfigurationSettingsScreen::rebuild);
    // The signals above report later changes only, so the state that already exists has to be
    // shown by hand.
    rebuild();
}

KeyManagementDrawerNotifier& KeyConfigurationSettingsScreen::notifier() const {
    return *m_state;
}

// The level is looked up anew on each call, so flows started later see changed rights. Anything
// below 2 leaves the screen readable but its changes disabled.
bool KeyConfigurationSettingsScreen::mayWrite() const {
    return m_scope.read(actionPermissionsManagerProvider)
               .checkPermission(ModuleKeys::keyManagement, m_tenantId) >= 2;
}

// Reads the numbers back from the labels. Before the first successful load this gives 0, 0, 0, the
// texts the constructor put there.
QList<int> KeyConfigurationSettingsScreen::counters() const {
    QList<int> out;
    for (QLabel* v : m_counterValues)
        out.append(v->text().toInt());
    return out;
}

// A set passes when any one of the four texts contains the query. The hook number is compared as
// digits, so "1" finds hooks 1, 10 and 21. The texts are lower-cased here but the query is not, so
// the caller has to do that.
bool KeyConfigurationSettingsScreen::matchesQuery(const KeyModel& key, const QString& query) {
    if (query.isEmpty())
        return true;
    for (const QString& text : {key.schluesselNummer, key.schluesselBeschreibung,
                                QString::number(key.schluesselHaken), key.schluesselBemerkung}) {
        if (text.toLower().contains(query))
            return true;
    }
    return false;
}

// The flag has to be set before rebuild() runs, since the new tiles and the "Neu" button take
// their enabled state from it.
void KeyConfigurationSettingsScreen::setBusy(bool busy) {
    m_busy = busy;
    rebuild();
}

// Brings all widgets in line with the notifier's state, m_query, m_busy and the permission. It may
// run at any time and as often as needed: existing tiles are dropped and new ones made, while the
// mode switch is created once and then updated.
void KeyConfigurationSettingsScreen::rebuild() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    // Without a loaded state there is nothing to list. The method then returns early and leaves
    // counters, tiles and buttons as they were.
    const KeyManagementDrawerState* loaded = settleKeyLoad(m_load, m_state->state());
    if (!loaded)
        return;
    m_load->showPage(m_content);
    const KeyManagementDrawerState& state = *loaded;
    const bool write = mayWrite();
    m_new->setEnabled(write && !m_busy);

    // The switch needs a mode to start with, so it is created on the first loaded state and just
    // set on later ones. Its handler passes the choice to the notifier; the position and the
    // filter are both read back from the state here.
    if (m_mode) {
        m_mode->setValue(state.activeDataViewMode);
    } else {
        m_mode = new ActiveDataViewModeSwitch(
            {.mode = state.activeDataViewMode,
             .onChanged = [this](ActiveDataViewMode mode) { notifier().setActiveDataViewMode(mode); },
             .activeOnlyLabel = l.pick(u"Aktiv", u"Active", u"Actif", u"Attivo"),
             .allDataLabel = l.pick(u"Alle", u"All", u"Tous", u"Tutti"),
             .activeOnlyTooltip =
                 l.pick(u"Nur aktive Schlüssel anzeigen", u"Show active keys only",
                        u"Afficher uniquement les clés actives", u"Mostra solo le chiavi attive"),
             .allDataTooltip = l.pick(u"Alle Schlüssel anzeigen", u"Show all keys",
                                      u"Afficher toutes les clés", u"Mostra tutte le chiavi"),
             .region = UIRegion::sidebar,
             .gap = 6,
             .activeTrackColor = BuildContextX::colors(this).error},
            m_modeSlot);
        static_cast<QHBoxLayout*>(m_modeSlot->layout())->addWidget(m_mode, 0, Qt::AlignLeft);
    }

    // The counters cover all of the tenant's sets, before mode and search are applied. With 5 sets
    // of which 3 are active they show 5, 3 and 2, whatever the list below is narrowed to.
    const int total = int(state.keys.size());
    const int active = int(
        std::count_if(state.keys.begin(), state.keys.end(), [](const KeyModel& k) { return k.isActive(); }));
    for (int i = 0; i < 3; ++i)
        m_counterValues[i]->setText(QString::number(QList<int>{total, active, total - active}[i]));

    const auto visible = visibleForActiveDataViewMode(state.keys, state.activeDataViewMode,
                                                      [](const KeyModel& k) { return k.isActive(); });
    // The two filters apply one after the other: first the active/all mode, then the search. A
    // search in active mode therefore does not find inactive sets.
    QList<KeyModel> shown;
    for (const KeyModel& k : visible) {
        if (matchesQuery(k, m_query))
            shown.append(k);
    }
    // Numbers are compared as text, so "10" comes before "2". The stable sort keeps sets with
    // equal numbers in the order of the state, so they do not swap places between rebuilds.
    std::stable_sort(shown.begin(), shown.end(), [](const KeyModel& a, const KeyModel& b) {
        return a.schluesselNummer < b.schluesselNummer;
    });
    // The distributions are counted once into a hash, which spares each tile its own pass over the
    // whole list.
    const QHash<qint64, DistributionCounts> counts = countsByKeyId(state.distributions);

    // A tile's own action may be what rebuilds the list: tiles go later,
    // never under the action that is still running.
    for (KeyConfigurationTile* t : std::as_const(m_tiles)) {
        // Until the event loop deletes them, old tiles still exist, so they are hidden and taken
        // out of the layout at once. The delay also keeps the key and the distributions captured
        // in a tile's callbacks alive: toggleActive() still uses them by reference after
        // reporting() has triggered this rebuild.
        t->hide();
        m_list->removeWidget(t);
        t->deleteLater();
    }
    m_tiles.clear();
    // The tile callbacks hold the screen through a QPointer and do nothing once it has been
    // destroyed.
    QPointer<KeyConfigurationSettingsScreen> self(this);
    // A copy for the callbacks to capture: state refers to data owned by the notifier, which may
    // change while a tile is on screen.
    const QList<KeyDistribution> distributions = state.distributions;
    for (const KeyModel& key : shown) {
        // A set with no distributions has no entry in the hash, and value() then returns a
        // default-constructed DistributionCounts.
        const DistributionCounts c = counts.value(key.schluesselId);
        auto* tile = new KeyConfigurationTile(key, c.open, c.total, write && !m_busy,
                                              {.edit =
                                                   [self, key] {
                                                       if (self)
                                                           self->editKey(key);
                                                   },
                                               .remove =
                                                   [self, key, distributions] {
                                                       if (self)
                                                           self->deleteKey(key, distributions);
                                                   },
                                               .toggleActive =
                                                   [self, key, distributions] {
                                                       if (self)
                                                           self->toggleActive(key, distributions);
                                                   }},
                                              m_empty->parentWidget());
        // The number of tiles placed so far is the next free index: the first goes to 0, the
        // second to 1, and the empty notice and the stretch are pushed down behind them.
        m_list->insertWidget(int(m_tiles.size()), tile);
        m_tiles.append(tile);
    }
    m_empty->setVisible(shown.isEmpty());
    const bool allData = state.activeDataViewMode == ActiveDataViewMode::allData;
    // A search takes precedence over the mode. With no query, a tenant whose 3 sets are all
    // inactive reads "No active keys available." in active mode, while in the all mode the tiles
    // show and this text is hidden.
    m_emptyText->setText(
        !m_query.isEmpty() ? l.pick(u"Keine Treffer", u"No matches", u"Aucun résultat", u"Nessun risultato")
        : allData ? l.pick(u"Keine Schlüssel vorhanden.", u"No keys available.", u"Aucune clé disponible.",
                           u"Nessuna chiave disponibile.")
                  : l.pick(u"Keine aktiven Schlüssel vorhanden.", u"No active keys available.",
                           u"Aucune clé active disponible.", u"Nessuna chiave attiva disponibile."));
    applyKeyOverviewText(m_emptyText, {.opacity = 0.6});
    m_emptyIcon->setPixmap(materialIconPixmap(
        QString::fromLatin1(m_query.isEmpty() ? "key_off" : "search_off"), 48,
        toQColor(argbWithOpacity(BuildContextX::colors(this).onSurface, 0.3)), devicePixelRatioF()));
}

void KeyConfigurationSettingsScreen::showSuccess(const QString& text) {
    m_scope.read(appMessageBusProvider).success(text);
}

void KeyConfigurationSettingsScreen::showError(const QString& text) {
    m_scope.read(appMessageBusProvider).error(text);
}

// Builds the callback for one change and, as a side effect, makes the screen busy right away.
// Called as an argument, it runs before the notifier's method does, so the actions are locked
// before the request starts. kind carries a KeyChangeKind as an int and is needed for the failure
// text. The template is private and used in this source file alone; a use elsewhere would not
// link.
template <class T>
Callback<RepoResult<T>> KeyConfigurationSettingsScreen::reporting(int kind, QString success) {
    setBusy(true);
    return [this, kind, success](RepoResult<T> result) {
        // Busy ends first, on success and failure alike, so the actions are available again when
        // the message appears.
        setBusy(false);
        if (result.isFailure())
            showError(keyManagementChangeFailedText(BuildContextX::l10n(this), KeyChangeKind(kind),
                                                    *result.error()));
        else
            showSuccess(success);
    };
}

// The button is disabled in these cases, but the method is public and can be called directly, so
// it checks for itself.
void KeyConfigurationSettingsScreen::createKey() {
    if (m_busy || !mayWrite())
        return;
    showKeyConfigurationDialog(this, m_scope, m_tenantId, {}, [this](std::optional<KeyModel> key) {
        // No key means the dialog ended without a result. m_busy is checked again because another
        // change may have started while the dialog was open.
        if (!key || m_busy)
            return;
        const AppLocalizations& l = BuildContextX::l10n(this);
        notifier().addKey(
            *key, this,
            reporting<KeyModel>(int(KeyChangeKind::save), l.pick(u"Schlüssel gespeichert.", u"Key saved.",
                                                                 u"Clé enregistrée.", u"Chiave salvata.")));
    });
}

void KeyConfigurationSettingsScreen::editKey(const KeyModel& key) {
    if (m_busy || !mayWrite())
        return;
    const auto& async = m_state->state();
    // Read from the current state, not from the tile's copy. Without a loaded value the count is
    // 0, which sets no lower limit for the amount.
    const int open = async.hasValue() ? openDistributionCountForKey(async.value().distributions, key) : 0;
    showKeyConfigurationDialog(
        this, m_scope, m_tenantId, {.existing = key, .minimumAmount = open, .canDeactivate = open == 0},
        [this, key, open](std::optional<KeyModel> edited) {
            if (!edited || m_busy)
                return;
            const AppLocalizations& l = BuildContextX::l10n(this);
            // The dialog was given the same limits; its result is still checked before it is sent.
            // With 2 keys out, switching an active set off is refused here and an amount of 1 is
            // refused below, while an amount of 2 passes. A set that was already inactive may be
            // saved as inactive even with keys out.
            if (key.isActive() && edited->schluesselActiv == 0 && open >= 1) {
                showError(refusedDeactivation(l));
                return;
            }
            if (edited->schluesselAnzahl < open) {
                showError(l.pick(u"Die Anzahl darf nicht kleiner als die offenen Ausgaben sein.",
                                 u"The amount cannot be lower than the number of open distributions.",
                                 u"Le nombre ne peut pas être inférieur au nombre de remises en cours.",
                                 u"La quantità non può essere inferiore al numero di consegne aperte."));
                return;
            }
            notifier().updateKey(*edited, this,
                                 reporting<KeyModel>(int(KeyChangeKind::save),
                                                     l.pick(u"Schlüssel gespeichert.", u"Key saved.",
                                                            u"Clé enregistrée.", u"Chiave salvata.")));
        });
}

// Refuses a set with open distributions before asking, so the user is not made to confirm a
// deletion that cannot go ahead.
void KeyConfigurationSettingsScreen::deleteKey(const KeyModel& key,
                                               const QList<KeyDistribution>& distributions) {
    if (m_busy || !mayWrite())
        return;
    const AppLocalizations& l = BuildContextX::l10n(this);
    if (openDistributionCountForKey(distributions, key) >= 1) {
        showError(l.pick(u"Schlüssel mit offenen Ausgaben können nicht gelöscht werden.",
                         u"Keys with open distributions cannot be deleted.",
                         u"Les clés avec des remises en cours ne peuvent pas être supprimées.",
                         u"Le chiavi con consegne aperte non possono essere eliminate."));
        return;
    }
    // The question is assembled from a part before the number and a part after it, because German
    // puts its verb at the end. For number 12 the English text ends in: the key "12"? The blanks
    // inside the parts are needed.
    const QString quoted = u'"' + key.schluesselNummer + u'"';
    ConfirmationDialogLabels labels;
    labels.confirmLabel = l.pick(u"Löschen", u"Delete", u"Supprimer", u"Elimina");
    showConfirmationDialog(
        this,
        l.pick(u"Möchten Sie den Schlüssel ", u"Do you really want to delete the key ",
               u"Voulez-vous vraiment supprimer la clé ", u"Vuoi davvero eliminare la chiave ") +
            quoted + l.pick(u" wirklich löschen?", u"?", u" ?", u"?"),
        l.pick(u"Schlüssel löschen", u"Delete key", u"Supprimer la clé", u"Elimina chiave"), labels,
        [this, key](bool confirmed) {
            if (!confirmed || m_busy)
                return;
            notifier().removeKey(
                key, this,
                reporting<Unit>(int(KeyChangeKind::remove),
                                BuildContextX::l10n(this).pick(u"Schlüssel gelöscht.", u"Key deleted.",
                                                               u"Clé supprimée.", u"Chiave eliminata.")));
        });
}

void KeyConfigurationSettingsScreen::toggleActive(const KeyModel& key,
                                                  const QList<KeyDistribution>& distributions) {
    if (m_busy || !mayWrite())
        return;
    const AppLocalizations& l = BuildContextX::l10n(this);
    if (key.isActive() && openDistributionCountForKey(distributions, key) > 0) {
        showError(refusedDeactivation(l));
        return;
    }
    // Chosen before the request from the state the set is leaving: an active set reports
    // "deactivated" once the server has answered.
    const QString success = key.isActive() ? l.pick(u"Schlüssel deaktiviert.", u"Key deactivated.",
                                                    u"Clé désactivée.", u"Chiave disattivata.")
                                           : l.pick(u"Schlüssel aktiviert.", u"Key activated.",
                                                    u"Clé activée.", u"Chiave attivata.");
    // The notifier refuses on its own (nothing sent, no answer): then the
    // screen neither waits nor reports.
    if (!notifier().toggleKeyActive(key, this, reporting<KeyModel>(int(KeyChangeKind::update), success)))
        setBusy(false);
}

QLabel* KeyConfigurationSettingsScreen::errorLabel() const {
    return m_load->failure()->label();
}

} // namespace orv
