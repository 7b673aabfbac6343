#pragma once

#include <optional>

#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/utils/callback.h"
#include "features/person_search/models/person_search_selection.h"
#include "features/search/models/result_person_model.h"

class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QStackedWidget;
class QToolButton;

namespace orv {

class AppLocalizations;
class AppScope;
class PersonSearchDetailsLoader;
class PersonHitModel;
class PersonHitDelegate;

// Opens the modal person search over the caller's window and answers
// through done: the chosen person, or none when the dialog was closed
// without a choice. done runs only while context lives.
void showPersonSearchDialog(QWidget* context, AppScope& scope, const QString& initialQuery, int tenantId,
                            Callback<std::optional<PersonSearchSelection>> done);

// The dialog's body: a search field, then one of five contents (see
// contentKey), the hits with their birth date and, filled in one after the
// other, their address. A tap loads the person's household and hands the
// selection to onChosen.
class PersonSearchDialog : public QWidget {
    Q_OBJECT

public:
    struct Config {
        int tenantId = 0;
        QString initialQuery;
        bool autofocus = true;
        int limit = 25;
    };
    using Chosen = std::function<void(PersonSearchSelection)>;

    PersonSearchDialog(AppScope& scope, Config config, Chosen onChosen, QWidget* parent = nullptr);
    ~PersonSearchDialog() override;

    enum HitRole { nameRole = Qt::DisplayRole, subtitleRole = Qt::UserRole + 1, addressRole };

    // "error", "min-query", "loading", "empty" or "results".
    QString contentKey() const;
    QLineEdit* queryField() const { return m_query; }
    // The hits; each row gives its lines under the roles below.
    QListView* resultsList() const { return m_list; }
    QToolButton* clearButton() const { return m_clear; }
    QLabel* messageLabel() const;
    bool isSearching() const { return m_isSearching; }
    bool isSelecting() const { return m_isSelecting; }
    bool searchProgressShown() const;
    QString addressPreview(int personId) const { return m_addressPreviews.value(personId); }

    // The dialog's texts.
    static QString titleText(const AppLocalizations& l10n);
    static QString minQueryText(const AppLocalizations& l10n);
    static QString noHitsText(const AppLocalizations& l10n);
    static QString searchFailedText(const AppLocalizations& l10n);
    static QString selectionFailedText(const AppLocalizations& l10n);
    static QString closeText(const AppLocalizations& l10n);

signals:
    // After every rebuild (content, list or previews).
    void rebuilt();

private:
    void start();
    void _onQueryChanged();
    void _search(const QString& text);
    // Drops the running search and its previews; the new generation.
    int _newGeneration();
    void _loadAddressPreviews(int generation);
    void _selectPerson(int row);
    void _clearSearch();
    void rebuild();
    void fillList();
    // Shows the preview of one row; nothing else of the dialog changes.
    void showAddress(int row);
    // first: the dialog's first content, which shows without a fade.
    void showContent(int index, bool first);

    AppScope& m_scope;
    Config m_config;
    Chosen m_onChosen;
    PersonSearchDetailsLoader* m_detailsLoader;
    PersonHitModel* m_hits;
    PersonHitDelegate* m_hitDelegate;
    QTimer m_debounce;
    int m_searchGeneration = 0;
    QObject* m_previewRun = nullptr; // ends the running previews with it
    bool m_isSearching = false;
    bool m_isSelecting = false;
    std::optional<QString> m_errorText;
    QList<std::shared_ptr<const ResultPersonModel>> m_results;
    QHash<int, QString> m_addressPreviews; // by person key

    QLineEdit* m_query = nullptr;
    QToolButton* m_clear = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_messageIcon = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_messagePage = nullptr;
    QWidget* m_loadingPage = nullptr;
    QWidget* m_resultsPage = nullptr;
    QProgressBar* m_searchProgress = nullptr;
    QListView* m_list = nullptr;
    QWidget* m_selectingDivider = nullptr;
    QProgressBar* m_selectingProgress = nullptr;
    QString m_contentKey;
};

} // namespace orv
