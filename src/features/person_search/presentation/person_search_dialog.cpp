/*
 * Lets the user type a name, pick one of the hits and hand the chosen person's details to the
 * caller. A change of text starts a short timer, whose end runs _search; the answer fills
 * m_results, from which fillList feeds the list model, and address previews then arrive row by
 * row. Each new search raises m_searchGeneration, and answers carrying an older number are
 * dropped. rebuild derives the visible page from the error, the query text, the results and the
 * running flag, so it is called after each change of these. showPersonSearchDialog wraps the
 * widget in a dialog and reports the choice.
 */
#include "features/person_search/presentation/person_search_dialog.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVariantAnimation>

#include "core/scope/app_scope.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "features/person_search/services/person_search_details_loader.h"
#include "features/search/data/search_repository.h"
#include "features/search/services/search_query_parser.h"
#include "shared/dialogs/widgets/app_dialog.h"

using namespace Qt::StringLiterals;

namespace orv {

namespace {

// Counted after trimming, here and in the constructor, _onQueryChanged, _search and rebuild, which
// must agree on when a query is long enough.
constexpr int kMinQuery = 2;
constexpr int kDebounceMs = 250;
constexpr int kFadeMs = 120;
constexpr int kListHeight = 420;

// The values serve as indexes into m_stack, so their order must match the order in which the
// constructor adds the pages.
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

// The vertical padding and the icon size enter both paint and sizeHint; a value changed in just
// one of them would cut rows off or leave gaps.
constexpr int kTileHorizontalPadding = 12;
constexpr int kTileVerticalPadding = 6;
constexpr int kTileIconSize = 24;
constexpr int kTileIconGap = 8;
constexpr int kFrameMs = 16;

} // namespace

// The hits, one row each: name, birth date and, once loaded, the address.
// Previews arrive faster than a screen refreshes: the rows they change are
// announced to the view once per frame, so the list is drawn at most once
// per frame rather than once per preview, and each row on its own, so that
// rows scrolled out of sight draw nothing.
class PersonHitModel : public QAbstractListModel {
public:
    explicit PersonHitModel(QObject* parent) : QAbstractListModel(parent) {
        m_announce.setSingleShot(true);
        m_announce.setInterval(kFrameMs);
        connect(&m_announce, &QTimer::timeout, this, [this] {
            // The list is emptied before the signals go out, so a row changed by a slot meanwhile
            // waits for the next frame and does not disturb this loop.
            for (int row : std::exchange(m_changed, {})) {
                const QModelIndex changed = index(row);
                emit dataChanged(changed, changed, {PersonSearchDialog::addressRole, Qt::ToolTipRole});
            }
        });
    }

    struct Hit {
        QString name;
        QString subtitle;
        QString address;
    };

    void setHits(QList<Hit> hits) {
        beginResetModel();
        m_hits = std::move(hits);
        // Rows waiting to be announced belong to the old hits; their numbers could point past the
        // end of the new list.
        m_announce.stop();
        m_changed.clear();
        endResetModel();
    }

    void setAddress(int row, const QString& address) {
        // An unchanged address is ignored, which lets rebuild push the addresses of all rows each
        // time without causing a repaint.
        if (row < 0 || row >= m_hits.size() || m_hits.at(row).address == address)
            return;
        m_hits[row].address = address;
        m_changed.append(row);
        // A running timer is left alone. Restarting it would put the announcement off with every
        // preview, and a steady stream would never reach the screen.
        if (!m_announce.isActive())
            m_announce.start();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        // The list is flat: below a valid parent there are no rows, as Qt's model contract asks of
        // a list.
        return parent.isValid() ? 0 : int(m_hits.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= m_hits.size())
            return {};
        const Hit& hit = m_hits.at(index.row());
        switch (role) {
        case PersonSearchDialog::nameRole:
            return hit.name;
        case PersonSearchDialog::subtitleRole:
            return hit.subtitle;
        case PersonSearchDialog::addressRole:
            return hit.address;
        // Carries the full lines, since the painted ones may be elided.
        case Qt::ToolTipRole: {
            QStringList lines{hit.name};
            for (const QString& line : {hit.subtitle, hit.address}) {
                if (!line.isEmpty())
                    lines.append(line);
            }
            return lines.join(u'\n');
        }
        default:
            return {};
        }
    }

private:
    QList<Hit> m_hits;
    QTimer m_announce;
    QList<int> m_changed; // rows changed since the last frame
};

// Draws a hit: icon, name, birth date and the address line, whose height is
// kept from the start so that a preview never lays out the list again. The
// rows fade in with the list by the opacity the dialog sets.
class PersonHitDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The looks every row shares, worked out once per list.
    struct Looks {
        QPixmap personIcon;
        QFont nameFont;
        QFont lineFont;
        QColor nameColor;
        QColor lineColor;
    };

    void setLooks(Looks looks) {
        m_looks = std::move(looks);
        // The caches hold texts laid out with the old fonts, so metrics and caches must be renewed
        // together with the looks.
        m_nameMetrics = QFontMetrics(m_looks.nameFont);
        m_lineMetrics = QFontMetrics(m_looks.lineFont);
        m_nameTexts.clear();
        m_lineTexts.clear();
    }
    void setOpacity(qreal opacity) { m_opacity = opacity; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (m_opacity <= 0.0)
            return; // the fade's first frame: nothing to see yet
        painter->save();
        painter->setOpacity(m_opacity);
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        // The style draws just the row's panel with its selection and hover state; the text is
        // drawn line by line below.
        background.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

        const QRect inner = option.rect.adjusted(kTileHorizontalPadding, kTileVerticalPadding,
                                                 -kTileHorizontalPadding, -kTileVerticalPadding);
        painter->drawPixmap(QRect(inner.topLeft(), QSize(kTileIconSize, kTileIconSize)), m_looks.personIcon);
        QRect line = inner.adjusted(kTileIconSize + kTileIconGap, 0, 0, 0);
        // Each drawn line moves the next one down by its own height, so a missing subtitle leaves
        // no gap. The address comes last and therefore shifts nothing when it arrives.
        const auto draw = [&](const QString& text, const QFont& font, const QFontMetrics& metrics,
                              const QColor& color, TextCache& cache) {
            painter->setFont(font);
            painter->setPen(color);
            painter->drawStaticText(line.topLeft(), shaped(text, font, metrics, line.width(), cache));
            line.translate(0, metrics.height());
        };
        draw(index.data(PersonSearchDialog::nameRole).toString(), m_looks.nameFont, m_nameMetrics,
             m_looks.nameColor, m_nameTexts);
        const QString subtitle = index.data(PersonSearchDialog::subtitleRole).toString();
        if (!subtitle.isEmpty())
            draw(subtitle, m_looks.lineFont, m_lineMetrics, m_looks.lineColor, m_lineTexts);
        const QString address = index.data(PersonSearchDialog::addressRole).toString();
        if (!address.isEmpty())
            draw(address, m_looks.lineFont, m_lineMetrics, m_looks.lineColor, m_lineTexts);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int lineHeight = m_lineMetrics.height();
        // The address counts even while it is empty, and paint leaves its space blank. With a name
        // 18 px high and lines of 15 px, a row with subtitle takes 18 + 15 + 15 + 12 = 60 px, one
        // without 45 px.
        int lines = m_nameMetrics.height() + lineHeight; // name and address
        if (!index.data(PersonSearchDialog::subtitleRole).toString().isEmpty())
            lines += lineHeight;
        return {option.rect.width(), std::max(lines, kTileIconSize) + 2 * kTileVerticalPadding};
    }

private:
    // A line's text, elided to its width and laid out once: the fade and
    // every preview repaint the rows many times over, and shaping the text
    // anew each time was most of the dialog's cost.
    struct TextCache {
        int width = -1;
        QHash<QString, QStaticText> texts;
        void clear() {
            width = -1;
            texts.clear();
        }
    };

    static const QStaticText& shaped(const QString& text, const QFont& font, const QFontMetrics& metrics,
                                     int width, TextCache& cache) {
        // Elision depends on the width, so a new width makes the whole cache stale. The initial -1
        // marks a cache that has not served any width yet.
        if (cache.width != width) {
            cache.texts.clear();
            cache.width = width;
        }
        auto found = cache.texts.constFind(text);
        if (found == cache.texts.cend()) {
            QStaticText laidOut(metrics.elidedText(text, Qt::ElideRight, width));
            // Without this QStaticText guesses the format, and a name with markup characters in it
            // could be read as rich text.
            laidOut.setTextFormat(Qt::PlainText);
            laidOut.prepare(QTransform(), font);
            found = cache.texts.insert(text, laidOut);
        }
        // The reference points into the hash and holds only until the next insertion, so the
        // caller must draw with it at once. The key is the full text, not the elided one.
        return *found;
    }

    Looks m_looks;
    mutable TextCache m_nameTexts;
    mutable TextCache m_lineTexts;
    QFontMetrics m_nameMetrics{QFont()};
    QFontMetrics m_lineMetrics{QFont()};
    qreal m_opacity = 1.0;
};

QString PersonSearchDialog::titleText(const AppLocalizations& l) {
    return l.pick(u"Person suchen", u"Find person", u"Rechercher une personne", u"Cerca persona");
}
QString PersonSearchDialog::minQueryText(const AppLocalizations& l) {
    // The number in these texts repeats kMinQuery; the two must be changed together.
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
      m_detailsLoader(new PersonSearchDetailsLoader(scope, m_config.tenantId, this)),
      m_hits(new PersonHitModel(this)), m_hitDelegate(new PersonHitDelegate(this)) {
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    // An initial query, searched below, shows the wait from the first
    // frame, not "no people found" for a moment.
    m_isSearching = m_config.initialQuery.trimmed().size() >= kMinQuery;
    connect(&m_debounce, &QTimer::timeout, this, [this] { _search(m_query->text()); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // The initial text is set before textChanged is connected, so it does not start the debounce
    // timer; the constructor searches for it directly at its end.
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
    // Return skips the delay; _search stops a pending timer, so the same text is not asked for
    // twice.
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
    m_list = new QListView(m_resultsPage);
    m_list->setModel(m_hits);
    m_list->setItemDelegate(m_hitDelegate);
    m_list->setSpacing(1); // 2 px between tiles
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setFrameShape(QFrame::NoFrame);
    results->addWidget(m_list);
    connect(m_list, &QListView::clicked, this,
            [this](const QModelIndex& index) { _selectPerson(index.row()); });
    m_stack->addWidget(m_messagePage);
    m_stack->addWidget(m_loadingPage);
    m_stack->addWidget(m_resultsPage);
    // A fixed height keeps the dialog from changing its size when the pages switch.
    m_stack->setFixedHeight(kListHeight);
    column->addWidget(m_stack);

    m_selectingDivider = new QFrame(this);
    static_cast<QFrame*>(m_selectingDivider)->setFrameShape(QFrame::HLine);
    column->addWidget(m_selectingDivider);
    m_selectingProgress = thinProgress(this);
    column->addWidget(m_selectingProgress);

    // The function ends in rebuild, which touches the pages, the list and the progress bars, so it
    // is bound after all of them exist.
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
    // The initial query is asked at once, so that its answer is on the way
    // while the dialog shows; the focus waits for the first turn of the
    // event loop, as after a first frame.
    if (m_config.initialQuery.trimmed().size() >= kMinQuery)
        _search(m_config.initialQuery);
    // With this object as the context, the call is dropped if the widget is destroyed before the
    // event loop gets to it.
    QTimer::singleShot(0, this, &PersonSearchDialog::start);
}

PersonSearchDialog::~PersonSearchDialog() = default;

void PersonSearchDialog::start() {
    if (m_config.autofocus)
        m_query->setFocus();
}

void PersonSearchDialog::_onQueryChanged() {
    m_errorText.reset();
    m_debounce.stop();
    // While the text is long enough, the hits shown and a search already running are left in place
    // until the timer fires, so the list does not flicker empty at each keystroke.
    if (m_query->text().trimmed().size() >= kMinQuery) {
        m_debounce.start();
    } else {
        _newGeneration(); // drops the running search and its previews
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
    // The number is taken before the request and captured by its callback, which can thus tell
    // whether a newer search or a cleared field has overtaken it.
    const int generation = _newGeneration();
    m_isSearching = true;
    m_errorText.reset();
    rebuild();
    const ParsedSearchQuery parsed = SearchQueryParser::parse({}, trimmed);
    core::ProtoSearchText searchText;
    searchText.set_raw_query(parsed.rawQuery.toStdString());
    searchText.set_contains_text(parsed.containsText.toStdString());
    searchText.set_not_contains_text(parsed.notContainsText.toStdString());
    m_scope.read(searchRepositoryProvider)
        .fetchQuickSearch(m_config.tenantId, m_config.limit, searchText, {}, SearchCategory::persons,
                          {SearchCategory::persons}, this,
                          [this, generation](RepoResult<QList<ResultEntry>> answer) {
                              // An overtaken answer must leave everything alone, m_isSearching
                              // included: the flag then speaks for the newer search.
                              if (generation != m_searchGeneration)
                                  return;
                              m_isSearching = false;
                              // The earlier hits stay in m_results behind the error. The next
                              // change of text clears the error, and if the query is still long
                              // enough they show again.
                              if (!answer.isSuccess() || !answer.data()) {
                                  m_errorText = searchFailedText(BuildContextX::l10n(this));
                                  rebuild();
                                  return;
                              }
                              m_results.clear();
                              for (const ResultEntry& entry : *answer.data()) {
                                  // Entries of another kind give a null pointer and are skipped,
                                  // so a row number counts persons, not entries of the answer.
                                  if (auto person = std::dynamic_pointer_cast<const ResultPersonModel>(entry))
                                      m_results.append(std::move(person));
                              }
                              // Emptied before the previews are asked for, so that an address from
                              // the new run cannot be wiped again.
                              m_addressPreviews.clear();
                              // The first household is asked for before the
                              // list is built, so that both happen at once.
                              _loadAddressPreviews(generation);
                              // The model must hold the new rows before rebuild, which writes
                              // addresses into it by the row numbers of m_results.
                              fillList();
                              rebuild();
                          });
    // The lists every preview needs are read while the search runs, not
    // after the first household answered.
    m_detailsLoader->prepareLists();
}

// Ends whatever runs for the old query in two ways: the previews lose their context object, and a
// search answer no longer finds its number current. Callers that empty m_results call this first,
// so no late preview looks for a row that is gone.
int PersonSearchDialog::_newGeneration() {
    // The previews of the search before end at their next step.
    delete m_previewRun;
    m_previewRun = nullptr;
    return ++m_searchGeneration;
}

void PersonSearchDialog::_loadAddressPreviews(int generation) {
    // Serves as the context of this run's previews. The pointer is overwritten without a delete,
    // which relies on _newGeneration having emptied it when the search began.
    m_previewRun = new QObject(this);
    m_detailsLoader->loadAddressPreviews(
        m_results, m_previewRun, [this, generation](int index, Result<QString> preview) {
            // The generation is tested first, because index is meaningful only for the m_results
            // this run was started with. A failed or empty preview is dropped silently and its row
            // stays without an address.
            if (generation != m_searchGeneration || !preview || preview.value().isEmpty())
                return;
            // Stored by person id, not by row, so fillList and rebuild can look it up for
            // whichever row shows that person.
            m_addressPreviews.insert(m_results.at(index)->model().id, preview.value());
            showAddress(index);
        });
}

void PersonSearchDialog::_selectPerson(int row) {
    // One choice at a time: further clicks do nothing while the details load.
    if (m_isSelecting || row < 0 || row >= m_results.size())
        return;
    m_isSelecting = true;
    m_errorText.reset();
    rebuild();
    m_detailsLoader->buildSelection(*m_results.at(row), this,
                                    [this](Result<PersonSearchSelection> selection) {
                                        if (!selection) {
                                            // Only a failure releases the flag, so that another
                                            // hit can be chosen. After a success it stays set and
                                            // the list stays disabled while the receiver closes
                                            // the dialog.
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
    _newGeneration();
    {
        // Without the blocker, clearing the field would run _onQueryChanged and do the steps of
        // this method a second time.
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
    const ColorScheme& colors = BuildContextX::colors(this);
    const TextStyle name = BuildContextX::textStyle(this, UITextRole::body, UIRegion::dialog);
    const TextStyle line = BuildContextX::textStyle(this, UITextRole::label, UIRegion::dialog);
    // The looks are set before the model is reset, so the view measures the new rows with the
    // right fonts.
    m_hitDelegate->setLooks(
        {.personIcon = materialIconPixmap(MaterialIcons::person, kTileIconSize,
                                          colorOf(colors.onSurfaceVariant), devicePixelRatioF()),
         .nameFont = toQFont(name),
         .lineFont = toQFont(line),
         .nameColor = toQColor(name.color),
         .lineColor = toQColor(line.color)});
    QList<PersonHitModel::Hit> hits;
    hits.reserve(m_results.size());
    for (const auto& person : m_results) {
        // Takes along addresses that are already known; for the others the lookup gives an empty
        // text, and showAddress fills them in later.
        hits.append({.name = person->name(),
                     .subtitle = person->subtitle().value_or(QString()).trimmed(),
                     .address = m_addressPreviews.value(person->model().id)});
    }
    m_hits->setHits(std::move(hits));
}

// Updates a single row in place of a whole rebuild, as this runs for each preview that arrives.
void PersonSearchDialog::showAddress(int row) {
    if (row < 0 || row >= m_results.size())
        return;
    m_hits->setAddress(row, m_addressPreviews.value(m_results.at(row)->model().id));
    emit rebuilt();
}

QString PersonSearchDialog::contentKey() const {
    return m_contentKey;
}

QLabel* PersonSearchDialog::messageLabel() const {
    return m_message;
}

bool PersonSearchDialog::searchProgressShown() const {
    // isHidden reports the bar's own setting, so the answer is right even while the dialog itself
    // is not yet on screen; isVisible would be false then.
    return m_contentKey == u"results" && !m_searchProgress->isHidden();
}

void PersonSearchDialog::rebuild() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    const ColorScheme& colors = BuildContextX::colors(this);
    QString key;
    // The order is a ranking: an error hides everything else, and a query that is too short hides
    // the hits. A search that runs while earlier hits exist stays on the results page, where the
    // thin bar above the list shows the wait.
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
    for (int row = 0; row < m_results.size(); ++row)
        m_hits->setAddress(row, m_addressPreviews.value(m_results.at(row)->model().id));
    m_list->setEnabled(!m_isSelecting);
    m_clear->setVisible(!m_query->text().trimmed().isEmpty());
    m_selectingDivider->setVisible(m_isSelecting);
    m_selectingProgress->setVisible(m_isSelecting);
    // The page is switched only when the kind of content changes; otherwise every rebuild would
    // start the fade anew. The key is empty just before the first content, which tells showContent
    // to skip the fade.
    if (key != m_contentKey) {
        const bool first = m_contentKey.isEmpty();
        m_contentKey = key;
        showContent(key == u"loading" ? loadingPage : key == u"results" ? resultsPage : messagePage, first);
    }
    emit rebuilt();
}

// The new content fades in over the old one's place. The first content
// shows with the dialog itself. The hits fade in as the delegate paints
// them: an effect over the page would draw the whole page again for every
// preview that arrives meanwhile.
void PersonSearchDialog::showContent(int index, bool first) {
    QWidget* page = m_stack->widget(index);
    m_stack->setCurrentIndex(index);
    if (first)
        return;
    if (page == m_resultsPage) {
        // The delegate has no way to repaint by itself, so each step sets its opacity and asks the
        // viewport to draw again. The last step leaves the opacity at 1.
        auto* fade = new QVariantAnimation(m_list);
        fade->setDuration(kFadeMs);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        connect(fade, &QVariantAnimation::valueChanged, m_list, [this](const QVariant& opacity) {
            m_hitDelegate->setOpacity(opacity.toReal());
            m_list->viewport()->update();
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
    // setGraphicsEffect takes ownership and deletes an effect still on the page. The animation is
    // a child of its effect and goes with it, so two fades never work on one page.
    auto* effect = new QGraphicsOpacityEffect(page);
    page->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(kFadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // With the effect removed the page paints directly again, not through an offscreen picture.
    connect(fade, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void showPersonSearchDialog(QWidget* context, AppScope& scope, const QString& initialQuery, int tenantId,
                            Callback<std::optional<PersonSearchSelection>> done) {
    auto* dialog = new AppDialog(
        context, AppDialog::Params{AppDialog::Look::framed,
                                   PersonSearchDialog::titleText(BuildContextX::l10n(context)), true, false});
    // Shared by the body, which writes the choice, and the closing callback, which reads it. If
    // the dialog closes without a choice it is still empty, and done receives no person.
    auto answer = std::make_shared<std::optional<PersonSearchSelection>>();
    QPointer<AppDialog> guard(dialog);
    auto* body = new PersonSearchDialog(scope, {.tenantId = tenantId, .initialQuery = initialQuery},
                                        [guard, answer](PersonSearchSelection s) {
                                            // The details may arrive after the dialog was closed
                                            // or destroyed; such a late choice is ignored and
                                            // cannot change the answer.
                                            if (!guard || guard->isClosing())
                                                return;
                                            *answer = std::move(s);
                                            guard->accept();
                                        });
    // 520 to 680 px wide (narrower only on a narrow screen), at most 82 % of
    // the screen high.
    const QWidget* host = AppDialog::hostFor(context, false);
    const QSize screen = host ? host->size() : QSize(1024, 768);
    // On a screen 400 px wide the minimum is 368, from 560 px on it is 520. The lower bound of 0
    // keeps a tiny host from giving a negative width.
    body->setMinimumWidth(screen.width() < 560 ? std::max(screen.width() - 32, 0) : 520);
    body->setMaximumWidth(680);
    // Multiplied before dividing, since 82 / 100 alone would be 0 in whole numbers: a height of
    // 768 gives 629.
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
