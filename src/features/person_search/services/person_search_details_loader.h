#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/models/field_model.h"
#include "core/models/txt_model.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"
#include "features/person_search/models/person_search_selection.h"
#include "features/search/models/result_person_model.h"

namespace orv {

class AppScope;

// Loads what the person search dialog shows of a hit and what it hands
// back: the hit's household record (asked anew every time) and the
// tenant's field definitions, gender texts and location texts (kept for
// the dialog's life once loaded; a failed read is tried again next time,
// so a passing server fault does not stick to the dialog).
class PersonSearchDetailsLoader : public QObject {
public:
    PersonSearchDetailsLoader(AppScope& scope, int tenantId, QObject* parent = nullptr);

    int tenantId() const { return m_tenantId; }

    // Street, then postal code and city, repeats left out, joined by ", ";
    // empty when the household cannot be had. Fails only when the field
    // definitions cannot be read.
    void loadAddressPreview(const ResultPersonModel& person, QObject* context,
                            Callback<Result<QString>> done);
    // The previews of persons, handed to each in list order. One household
    // query is in flight at a time, and the next one is asked as soon as a
    // household answers, so that forming and showing a preview overlaps the
    // next query. A failed preview ends the run; so does context's end.
    using EachPreview = std::function<void(int index, Result<QString> preview)>;
    void loadAddressPreviews(QList<std::shared_ptr<const ResultPersonModel>> persons, QObject* context,
                             EachPreview each);
    // The person with every value of the person and of its household;
    // fails when the household cannot be loaded.
    void buildSelection(const ResultPersonModel& person, QObject* context,
                        Callback<Result<PersonSearchSelection>> done);
    // Starts reading the field definitions and location texts that every
    // preview needs, unless they are kept or on their way already.
    void prepareLists();

    static QString _formatAddressPreview(const PersonSearchSelection& selection);
    // Lower case, umlauts folded, then only a-z and 0-9 (other accented
    // letters are dropped, not folded).
    static QString _normalizeLookupKey(const QString& text);
    // The kinds of text lists that hold places and address lines.
    static QStringList _locationKinds(const QList<FieldModel>& fields);

private:
    struct HouseholdData {
        FamilyModel family;
        QList<FieldModel> fields;
    };
    template <class T> struct Cached {
        std::optional<T> value;
        std::vector<Callback<Result<T>>> waiting;
    };

    struct PreviewRun;

    // answered, when given, runs as soon as the household query answers,
    // before the field definitions are read.
    void _readHousehold(int personId, QObject* context, Callback<Result<HouseholdData>> done,
                        std::function<void()> answered = {});
    void _previewOf(const PersonSummaryModel& summary, Result<HouseholdData> household, QObject* context,
                    Callback<Result<QString>> done);
    void _askPreview(const std::shared_ptr<PreviewRun>& run, int index);
    void _readFields(Callback<Result<QList<FieldModel>>> done);
    void _readGenders(Callback<Result<QList<TxtModel>>> done);
    void _readLocations(Callback<Result<QList<TxtModel>>> done);
    // The texts, and whether every list asked for came (a failed one counts
    // as empty, and is not kept, so that the next read asks again).
    using TextsDone = std::function<void(QList<TxtModel>, bool complete)>;
    void _readLocationTxts(QStringList kinds, QList<TxtModel> collected, bool complete, TextsDone done);
    void _readTxtsOrEmpty(const QString& kind, TextsDone done);
    // Queues done on the cache; true when the caller must start the read.
    template <class T> bool join(Cached<T>& cache, Callback<Result<T>>& done);
    template <class T> static void settle(Cached<T>& cache, const Result<T>& result, bool keep = true);

    AppScope& m_scope;
    int m_tenantId;
    Cached<QList<FieldModel>> m_fields;
    Cached<QList<TxtModel>> m_genders;
    Cached<QList<TxtModel>> m_locations;
};

} // namespace orv
