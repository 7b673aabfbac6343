#include "features/person_search/presentation/person_search_dialog.h"

#include <QAction>
#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QToolButton>

#include "core/scope/app_scope.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "features/person_search/services/person_search_details_loader.h"
#include "features/search/data/search_repository.h"
#include "features/search/helpers/search_query_parser.h"
#include "shared/dialogs/widgets/app_dialog.h"

using namespace Qt::StringLiterals;

namespace orv {

namespace {

constexpr int kMinQuery = 2;
constexpr int kDebounceMs = 250;
constexpr int kFadeMs = 120;
constexpr int kListHeight = 420;

enum Page { messagePage, loadingPage, resultsPage };

QProgressBar* thinProgress(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 0); // runs until the wait is over
    bar->setTextVisible(false);
    bar->setFixedHeight(2);
    return bar;
}

QColor colorOf(Argb argb) {
    return QColor::fromRgba(argb);
}

// The looks every tile shares, worked out once per list.
struct TileLooks {
    QPixmap personIcon;
    QFont nameFont;
    QFont lineFont;
    QPalette palette; // the name's colour and the lines' colour
};

// One hit: icon, name, birth date and, once loaded, the address. The tile
// carries the lines' font and colours; its labels inherit them, so that a
// list of tiles sets a handful of fonts instead of one per label.
class PersonTile : public QWidget {
public:
    PersonTile(const ResultPersonModel& person, const TileLooks& looks, QWidget* parent) : QWidget(parent) {
        setFont(looks.lineFont);
        setPalette(looks.palette);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 6, 12, 6);
        auto* icon = new QLabel(this);
        icon->setPixmap(looks.personIcon);
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(0);
        row->addLayout(lines, 1);
        m_name = line(person.name());
        m_name->setFont(looks.nameFont);
        m_name->setForegroundRole(QPalette::Text);
        lines->addWidget(m_name);
        const QString subtitle = person.subtitle().value_or(QString()).trimmed();
        if (!subtitle.isEmpty())
            lines->addWidget(line(subtitle));
        m_address = line(QString());
        // The tile keeps the address line's height from the start: a preview
        // that arrives then repaints one line instead of laying out the list.
        QSizePolicy policy = m_address->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        m_address->setSizePolicy(policy);
        m_address->hide();
        lines->addWidget(m_address);
    }

    void setAddress(const QString& address) {
        if (address == m_shownAddress)
            return;
        m_shownAddress = address;
        m_address->setText(fontMetrics().elidedText(address, Qt::ElideRight, std::max(width() - 60, 120)));
        m_address->setToolTip(address);
        m_address->setVisible(!address.isEmpty());
    }

private:
    QLabel* line(const QString& text) {
        auto* label = new QLabel(this);
        label->setText(text);
        label->setToolTip(text);
        label->setTextFormat(Qt::PlainText);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        return label;
    }

    QLabel* m_name;
    QLabel* m_address;
    QString m_shownAddress;
};

} // namespace

QString PersonSearchDialog::titleText(const AppLocalizations& l) {
    return l.pick(u"Person suchen", u"Find person", u"Rechercher une personne", u"Cerca persona");
}
QString PersonSearchDialog::minQueryText(const AppLocalizations& l) {
    return l.pick(u"Mindestens 2 Zeichen eingeben.", u"Enter at least 2 characters.",
                  u"Saisissez au moins 2 caractères.", u"Inserisci almeno 2 caratteri.");
}
QString PersonSearchDialog::noHitsText(const AppLocalizations& l) {
    return l.pick(u"Keine Personen gefunden.", u"No people found.", u"Aucune personne trouvée.",
                  u"Nessuna persona trovata.");
}
QString PersonSearchDialog::searchFailedText(const AppLocalizations& l) {
    return l.pick(u"Personensuche fehlgeschlagen.", u"The person search failed.",
                  u"La recherche de personnes a échoué.", u"La ricerca di persone non è riuscita.");
}
QString PersonSearchDialog::selectionFailedText(const AppLocalizations& l) {
    return l.pick(u"Personendaten konnten nicht geladen werden.", u"The person data could not be loaded.",
                  u"Les données de la personne n’ont pas pu être chargées.",
                  u"Non è stato possibile caricare i dati della persona.");
}
QString PersonSearchDialog::closeText(const AppLocalizations& l) {
    return l.pick(u"Schließen", u"Close", u"Fermer", u"Chiudi");
}

PersonSearchDialog::PersonSearchDialog(AppScope& scope, Config config, Chosen onChosen, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_config(std::move(config)), m_onChosen(std::move(onChosen)),
      m_detailsLoader(new PersonSearchDetailsLoader(scope, m_config.tenantId, this)) {
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] { _search(m_query->text()); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_query = new QLineEdit(m_config.initialQuery, this);
    m_query->addAction(materialIcon(u"search"_s, 18, colorOf(BuildContextX::colors(this).onSurfaceVariant)),
                       QLineEdit::LeadingPosition);
    m_clear = new QToolButton(this);
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::ArrowCursor);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(m_query, 1);
    fieldRow->addWidget(m_clear);
    column->addLayout(fieldRow);
    connect(m_query, &QLineEdit::textChanged, this, &PersonSearchDialog::_onQueryChanged);
    connect(m_query, &QLineEdit::returnPressed, this, [this] { _search(m_query->text()); });
    connect(m_clear, &QToolButton::clicked, this, &PersonSearchDialog::_clearSearch);

    m_stack = new QStackedWidget(this);
    m_messagePage = new QWidget(m_stack);
    auto* message = new QVBoxLayout(m_messagePage);
    message->addStretch(1);
    m_messageIcon = new QLabel(m_messagePage);
    m_messageIcon->setAlignment(Qt::AlignCenter);
    message->addWidget(m_messageIcon);
    m_message = new QLabel(m_messagePage);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    message->addWidget(m_message);
    message->addStretch(1);
    m_loadingPage = new QWidget(m_stack);
    auto* loading = new QVBoxLayout(m_loadingPage);
    auto* spinner = thinProgress(m_loadingPage);
    spinner->setFixedSize(120, 4);
    loading->addWidget(spinner, 0, Qt::AlignCenter);
    m_resultsPage = new QWidget(m_stack);
    auto* results = new QVBoxLayout(m_resultsPage);
    results->setContentsMargins(0, 0, 0, 0);
    results->setSpacing(0);
    m_searchProgress = thinProgress(m_resultsPage);
    results->addWidget(m_searchProgress);
    m_list = new QListWidget(m_resultsPage);
    m_list->setSpacing(1); // 2 px between tiles
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    results->addWidget(m_list);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { _selectPerson(m_list->row(item)); });
    m_stack->addWidget(m_messagePage);
    m_stack->addWidget(m_loadingPage);
    m_stack->addWidget(m_resultsPage);
    m_stack->setFixedHeight(kListHeight);
    column->addWidget(m_stack);

    m_selectingDivider = new QFrame(this);
    static_cast<QFrame*>(m_selectingDivider)->setFrameShape(QFrame::HLine);
    column->addWidget(m_selectingDivider);
    m_selectingProgress = thinProgress(this);
    column->addWidget(m_selectingProgress);

    bindUi(this, [this] {
        const AppLocalizations& l = BuildContextX::l10n(this);
        m_query->setPlaceholderText(
            l.pick(u"Name suchen", u"Search name", u"Rechercher un nom", u"Cerca nome"));
        m_clear->setToolTip(l.pick(u"Leeren", u"Clear", u"Effacer", u"Svuota"));
        m_clear->setIcon(
            materialIcon(MaterialIcons::close, 18, colorOf(BuildContextX::colors(this).onSurfaceVariant)));
        applyTextStyle(m_message, BuildContextX::textStyle(this, UITextRole::body, UIRegion::dialog));
        rebuild();
    });
    // After the first turn of the event loop, as after a first frame.
    QTimer::singleShot(0, this, &PersonSearchDialog::start);
}

PersonSearchDialog::~PersonSearchDialog() = default;

void PersonSearchDialog::start() {
    if (m_config.autofocus)
        m_query->setFocus();
    if (m_config.initialQuery.trimmed().size() >= kMinQuery)
        _search(m_config.initialQuery);
}

void PersonSearchDialog::_onQueryChanged() {
    m_errorText.reset();
    m_debounce.stop();
    if (m_query->text().trimmed().size() >= kMinQuery) {
        m_debounce.start();
    } else {
        ++m_searchGeneration; // drops the running search and its previews
        m_isSearching = false;
        m_results.clear();
        m_addressPreviews.clear();
        fillList();
    }
    rebuild();
}

void PersonSearchDialog::_search(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.size() < kMinQuery)
        return;
    m_debounce.stop();
    const int generation = ++m_searchGeneration;
    m_isSearching = true;
    m_errorText.reset();
    rebuild();
    const ParsedSearchQuery parsed = SearchQueryParser::parse({}, trimmed);
    core::ProtoSearchText searchText;
    searchText.set_raw_query(parsed.rawQuery.toStdString());
    searchText.set_contains_text(parsed.containsText.toStdString());
    searchText.set_not_contains_text(parsed.notContainsText.toStdString());
    m_scope.read(searchRepositoryProvider)
        .fetchQuickSearch(m_config.tenantId, m_config.limit, searchText, {}, SearchCategory::persons, this,
                          [this, generation](RepoResult<QList<ResultEntry>> answer) {
                              if (generation != m_searchGeneration)
                                  return;
                              m_isSearching = false;
                              if (!answer.isSuccess() || !answer.data()) {
                                  m_errorText = searchFailedText(BuildContextX::l10n(this));
                                  rebuild();
                                  return;
                              }
                              m_results.clear();
                              for (const ResultEntry& entry : *answer.data()) {
                                  if (auto person = std::dynamic_pointer_cast<const ResultPersonModel>(entry))
                                      m_results.append(std::move(person));
                              }
                              m_addressPreviews.clear();
                              // The first household is asked for before the
                              // list is built, so that both happen at once.
                              _loadAddressPreviews(generation, m_results, 0);
                              fillList();
                              rebuild();
                          });
}

// One person after the other, so that a dialog never floods the gateway; a
// newer search ends the loop at its next step.
void PersonSearchDialog::_loadAddressPreviews(int generation,
                                              QList<std::shared_ptr<const ResultPersonModel>> results,
                                              int index) {
    if (generation != m_searchGeneration || index >= results.size())
        return;
    const auto person = results.at(index);
    m_detailsLoader->loadAddressPreview(*person, this,
                                        [this, generation, results, index, person](Result<QString> preview) {
                                            if (generation != m_searchGeneration || !preview)
                                                return;
                                            // The next household is asked for first: its answer travels
                                            // while this preview is drawn.
                                            _loadAddressPreviews(generation, results, index + 1);
                                            if (!preview.value().isEmpty()) {
                                                m_addressPreviews.insert(person->model().id, preview.value());
                                                showAddress(index);
                                            }
                                        });
}

void PersonSearchDialog::_selectPerson(int row) {
    if (m_isSelecting || row < 0 || row >= m_results.size())
        return;
    m_isSelecting = true;
    m_errorText.reset();
    rebuild();
    m_detailsLoader->buildSelection(*m_results.at(row), this,
                                    [this](Result<PersonSearchSelection> selection) {
                                        if (!selection) {
                                            m_isSelecting = false;
                                            m_errorText = selectionFailedText(BuildContextX::l10n(this));
                                            rebuild();
                                            return;
                                        }
                                        if (m_onChosen)
                                            m_onChosen(std::move(selection).value());
                                    });
}

void PersonSearchDialog::_clearSearch() {
    m_debounce.stop();
    ++m_searchGeneration;
    {
        const QSignalBlocker quiet(m_query);
        m_query->clear();
    }
    m_isSearching = false;
    m_errorText.reset();
    m_results.clear();
    m_addressPreviews.clear();
    fillList();
    rebuild();
    m_query->setFocus();
}

void PersonSearchDialog::fillList() {
    // Built hidden and shown at once: one layout of the list, not one per tile.
    m_list->setUpdatesEnabled(false);
    m_list->clear();
    const ColorScheme& colors = BuildContextX::colors(this);
    const TextStyle name = BuildContextX::textStyle(this, UITextRole::body, UIRegion::dialog);
    const TextStyle line = BuildContextX::textStyle(this, UITextRole::label, UIRegion::dialog);
    TileLooks looks{.personIcon =
                        materialIconPixmap(MaterialIcons::person, 24, colorOf(colors.onSurfaceVariant)),
                    .nameFont = toQFont(name),
                    .lineFont = toQFont(line),
                    .palette = m_list->palette()};
    looks.palette.setColor(QPalette::Text, toQColor(name.color));
    looks.palette.setColor(QPalette::WindowText, toQColor(line.color));
    for (const auto& person : m_results) {
        auto* item = new QListWidgetItem(m_list);
        auto* tile = new PersonTile(*person, looks, m_list);
        item->setSizeHint(tile->sizeHint());
        m_list->setItemWidget(item, tile);
    }
    m_list->setUpdatesEnabled(true);
}

void PersonSearchDialog::showAddress(int row) {
    if (row < 0 || row >= m_list->count() || row >= m_results.size())
        return;
    if (auto* tile = static_cast<PersonTile*>(m_list->itemWidget(m_list->item(row))))
        tile->setAddress(m_addressPreviews.value(m_results.at(row)->model().id));
    emit rebuilt();
}

QString PersonSearchDialog::contentKey() const {
    return m_contentKey;
}

QLabel* PersonSearchDialog::messageLabel() const {
    return m_message;
}

bool PersonSearchDialog::searchProgressShown() const {
    return m_contentKey == u"results" && !m_searchProgress->isHidden();
}

void PersonSearchDialog::rebuild() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    const ColorScheme& colors = BuildContextX::colors(this);
    QString key;
    if (m_errorText) {
        key = QStringLiteral("error");
        m_message->setText(*m_errorText);
        m_messageIcon->setPixmap(materialIconPixmap(MaterialIcons::errorOutline, 40, colorOf(colors.error)));
    } else if (m_query->text().trimmed().size() < kMinQuery) {
        key = QStringLiteral("min-query");
        m_message->setText(minQueryText(l));
        m_messageIcon->setPixmap(
            materialIconPixmap(u"person_search"_s, 40, colorOf(colors.onSurfaceVariant)));
    } else if (m_results.isEmpty() && m_isSearching) {
        key = QStringLiteral("loading");
    } else if (m_results.isEmpty()) {
        key = QStringLiteral("empty");
        m_message->setText(noHitsText(l));
        m_messageIcon->setPixmap(materialIconPixmap(u"person_off"_s, 40, colorOf(colors.onSurfaceVariant)));
    } else {
        key = QStringLiteral("results");
    }
    m_searchProgress->setVisible(m_isSearching);
    for (int row = 0; row < m_list->count() && row < m_results.size(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        if (auto* tile = static_cast<PersonTile*>(m_list->itemWidget(item)))
            tile->setAddress(m_addressPreviews.value(m_results.at(row)->model().id));
    }
    m_list->setEnabled(!m_isSelecting);
    m_clear->setVisible(!m_query->text().trimmed().isEmpty());
    m_selectingDivider->setVisible(m_isSelecting);
    m_selectingProgress->setVisible(m_isSelecting);
    if (key != m_contentKey) {
        m_contentKey = key;
        showContent(key == u"loading" ? loadingPage : key == u"results" ? resultsPage : messagePage);
    }
    emit rebuilt();
}

// The new content fades in over the old one's place.
void PersonSearchDialog::showContent(int index) {
    QWidget* page = m_stack->widget(index);
    m_stack->setCurrentIndex(index);
    auto* effect = new QGraphicsOpacityEffect(page);
    page->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(kFadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    connect(fade, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void showPersonSearchDialog(QWidget* context, AppScope& scope, const QString& initialQuery, int tenantId,
                            Callback<std::optional<PersonSearchSelection>> done) {
    auto* dialog = new AppDialog(
        context, AppDialog::Params{AppDialog::Look::framed,
                                   PersonSearchDialog::titleText(BuildContextX::l10n(context)), true, false});
    auto answer = std::make_shared<std::optional<PersonSearchSelection>>();
    QPointer<AppDialog> guard(dialog);
    auto* body = new PersonSearchDialog(scope, {.tenantId = tenantId, .initialQuery = initialQuery},
                                        [guard, answer](PersonSearchSelection s) {
                                            if (!guard || guard->isClosing())
                                                return;
                                            *answer = std::move(s);
                                            guard->accept();
                                        });
    // 520 to 680 px wide (narrower only on a narrow screen), at most 82 % of
    // the screen high.
    const QWidget* host = AppDialog::hostFor(context, false);
    const QSize screen = host ? host->size() : QSize(1024, 768);
    body->setMinimumWidth(screen.width() < 560 ? std::max(screen.width() - 32, 0) : 520);
    body->setMaximumWidth(680);
    body->setMaximumHeight(screen.height() * 82 / 100);
    dialog->setBody(body);
    dialog->setInitialFocus(body->queryField());
    if (QToolButton* close = dialog->closeButton())
        close->setToolTip(PersonSearchDialog::closeText(BuildContextX::l10n(context)));
    openDialogForAnswer<PersonSearchSelection>(
        dialog, context, {}, [answer, done = std::move(done)](std::optional<PersonSearchSelection>) {
            if (done)
                done(std::move(*answer));
        });
}

} // namespace orv
