/*
 * Turns a person hit into either a one-line address preview or a full selection, both built from
 * the person's household, the field definitions and the tenant's text lists. Each request starts
 * with the household query. Its answer leads on to the lists, which are shared by all requests of
 * one loader: the first reader starts a read, later ones queue behind it, and a complete list is
 * kept. A run of previews has one household query open at a time, yet hands its results over in
 * list order. The caller's context is checked after each wait, and once it is gone the callbacks
 * are dropped without an answer.
 */
#include "features/person_search/services/person_search_details_loader.h"

#include <map>

#include "core/core_data/core_data_providers.h"
#include "core/scope/app_scope.h"
#include "features/person_search/data/person_household_source.h"

using namespace Qt::StringLiterals;

namespace orv {

namespace {

// Stands in when a failed household answer brings no message of its own.
const QString kSelectionFailed = QStringLiteral("Personendaten konnten nicht geladen werden.");
const QString kGenderKind = QStringLiteral("bw_geschlecht");
// Failure code read by _previewOf alone; buildSelection reports a missing household like any other
// failure.
constexpr int kNoHousehold = 1;

// Asks a tenant list holder of the scope for its list: one that failed
// earlier loads again for this request. A holder that cannot be made
// counts as a failed list.
template <class T, class Key>
void readHolder(AppScope& scope, const Family<TenantListNotifier<T>, Key>& family, const Key& key,
                QObject* context, Callback<Result<QList<T>>> done) {
    // Declared outside the try so that only the making of the holder is covered by the catch. done
    // is still unmoved if read throws, so it can carry the failure.
    TenantListNotifier<T>* holder = nullptr;
    try {
        holder = &scope.read(family, key);
    } catch (const std::exception& e) {
        deliver<Result<QList<T>>>(context, std::move(done),
                                  Result<QList<T>>::fail(QString::fromUtf8(e.what())));
        return;
    }
    holder->get(context, std::move(done));
}

} // namespace

// Asks for nothing yet. The scope is held by reference and must outlive the loader.
PersonSearchDetailsLoader::PersonSearchDetailsLoader(AppScope& scope, int tenantId, QObject* parent)
    : QObject(parent), m_scope(scope), m_tenantId(tenantId) {}

// Ends one shared read: stores the list if it may be kept, then answers the readers queued in
// join.
template <class T>
void PersonSearchDetailsLoader::settle(Cached<T>& cache, const Result<T>& result, bool keep) {
    // A failed or incomplete list still reaches the readers waiting now but is not stored, so the
    // next reader starts a fresh read.
    if (result && keep)
        cache.value = result.value();
    // The queue is emptied before the first callback runs. A callback that asks for the same list
    // again then joins a new queue instead of changing the one being walked.
    for (Callback<Result<T>>& done : std::exchange(cache.waiting, {}))
        done(result);
}

// Each list is asked once however many previews wait for it: the first
// reader starts the read, later ones queue behind it. Lists are read only
// from a household's answer, never inside a public call, so a kept list is
// handed over at once: a turn of the event loop per list would hold up
// every preview behind whatever else is queued.
template <class T> bool PersonSearchDetailsLoader::join(Cached<T>& cache, Callback<Result<T>>& done) {
    // Returns true when the caller has to start the read and must later call settle, or the queue
    // would wait forever. On false there is nothing left to do: done was either answered here or
    // queued behind a running read.
    if (cache.value) {
        done(Result<T>::ok(*cache.value));
        return false;
    }
    cache.waiting.push_back(std::move(done));
    // A size of 1 means that no read is running, because settle empties the queue when a read
    // ends, also after a failure.
    return cache.waiting.size() == 1;
}

void PersonSearchDetailsLoader::_readFields(Callback<Result<QList<FieldModel>>> done) {
    if (!join(m_fields, done))
        return;
    readHolder(m_scope, fieldsProvider, m_tenantId, this,
               Callback<Result<QList<FieldModel>>>(
                   [this](Result<QList<FieldModel>> fields) { settle(m_fields, fields); }));
}

// A failed gender list does not fail its readers: they get an ok result with an empty list, which
// is not kept.
void PersonSearchDetailsLoader::_readGenders(Callback<Result<QList<TxtModel>>> done) {
    if (!join(m_genders, done))
        return;
    _readTxtsOrEmpty(kGenderKind, [this](QList<TxtModel> texts, bool complete) {
        settle(m_genders, Result<QList<TxtModel>>::ok(std::move(texts)), complete);
    });
}

// Needs the field definitions first, since they decide which kinds of text are read. A failure of
// the fields is therefore the one failure passed on from here; a missing text list merely leaves
// the result shorter.
void PersonSearchDetailsLoader::_readLocations(Callback<Result<QList<TxtModel>>> done) {
    if (!join(m_locations, done))
        return;
    _readFields([this](Result<QList<FieldModel>> fields) {
        if (!fields) {
            settle(m_locations, Result<QList<TxtModel>>::fail(fields.errorMessage()));
            return;
        }
        // Starts with complete set to true. If the second of three kinds fails, readers get the
        // texts of the first and third, complete ends as false, and the next reader asks for all
        // three again.
        _readLocationTxts(_locationKinds(fields.value()), {}, true,
                          [this](QList<TxtModel> texts, bool complete) {
                              settle(m_locations, Result<QList<TxtModel>>::ok(std::move(texts)), complete);
                          });
    });
}

// Nobody needs the result here, but the empty callback takes the first place in the queue. A
// preview that comes while the read runs joins it, and a later one finds the kept list. The
// genders are not read ahead.
void PersonSearchDetailsLoader::prepareLists() {
    // The location texts read the field definitions first.
    _readLocations([](const Result<QList<TxtModel>>&) {});
}

// Gives the kinds to read, without duplicates: two fixed ones, then the trimmed fieldSys of each
// field whose names hint at a place.
QStringList PersonSearchDetailsLoader::_locationKinds(const QList<FieldModel>& fields) {
    QStringList kinds{QStringLiteral("place"), QStringLiteral("adrline2")};
    // Lower case and without umlauts, because they are compared with a key folded by
    // _normalizeLookupKey.
    static const QStringList kLocationWords{u"ort"_s,          u"place"_s,   u"city"_s,    u"plz"_s,
                                            u"postleitzahl"_s, u"adrline"_s, u"adresse"_s, u"addressline"_s};
    for (const FieldModel& f : fields) {
        const QString sys = f.fieldSys.trimmed();
        if (sys.isEmpty() || kinds.contains(sys))
            continue;
        const QString key =
            _normalizeLookupKey(f.fieldSys + u' ' + f.fieldLabel + u' ' + f.fieldSearchkeyLabel);
        for (const QString& word : kLocationWords) {
            // Matches inside longer words too, so a field labelled "Wohnort" counts through "ort".
            // The break keeps a field that matches several words from being added twice.
            if (key.contains(word)) {
                kinds.append(sys);
                break;
            }
        }
    }
    return kinds;
}

// One kind after the other, so that a dialog never floods the gateway.
void PersonSearchDetailsLoader::_readLocationTxts(QStringList kinds, QList<TxtModel> collected, bool complete,
                                                  TextsDone done) {
    if (kinds.isEmpty()) {
        done(std::move(collected), complete);
        return;
    }
    // Takes the kind out before the rest of the list moves into the callback, which calls this
    // method again with what remains. An empty list ends the chain.
    const QString kind = kinds.takeFirst();
    _readTxtsOrEmpty(kind, [this, kinds = std::move(kinds), collected = std::move(collected), complete,
                            done = std::move(done)](QList<TxtModel> texts, bool found) mutable {
        collected.append(texts);
        // Once one kind has failed, complete stays false to the end, while the remaining kinds are
        // still read.
        _readLocationTxts(std::move(kinds), std::move(collected), complete && found, std::move(done));
    });
}

// Turns a failure into an empty list with the flag false, so that one missing list does not break
// off a chain of reads. A list that loaded but holds nothing gives true.
void PersonSearchDetailsLoader::_readTxtsOrEmpty(const QString& kind, TextsDone done) {
    readHolder(m_scope, txtsProvider, TxtsKey{m_tenantId, kind}, this,
               Callback<Result<QList<TxtModel>>>([done = std::move(done)](Result<QList<TxtModel>> texts) {
                   done(texts ? texts.value() : QList<TxtModel>{}, bool(texts));
               }));
}

QString PersonSearchDetailsLoader::_normalizeLookupKey(const QString& text) {
    // Lower case comes first so that capital umlauts are caught by the replacements as well:
    // "Straße" becomes "strasse" and "KÖLN" becomes "koeln".
    QString folded = text.trimmed().toLower();
    folded.replace(u'ä', u"ae"_s).replace(u'ö', u"oe"_s).replace(u'ü', u"ue"_s).replace(u'ß', u"ss"_s);
    return PersonSearchSelection::_keepKeyCharacters(folded);
}

// Joins street and city with a comma and skips a blank or repeated part. With no street the city
// stands alone, without a comma; with neither the preview is empty.
QString PersonSearchDetailsLoader::_formatAddressPreview(const PersonSearchSelection& selection) {
    QStringList parts;
    for (const QString& part : {selection.street().trimmed(), selection.postalCodeAndCity().trimmed()}) {
        if (!part.isEmpty() && !parts.contains(part))
            parts.append(part);
    }
    return parts.join(u", "_s);
}

// The person's household and the field definitions, each needed by both
// the preview and the selection. A household that cannot be had fails
// with kNoHousehold, so that the preview can tell it from a field failure.
void PersonSearchDetailsLoader::_readHousehold(int personId, QObject* context,
                                               Callback<Result<HouseholdData>> done,
                                               std::function<void()> answered) {
    // The query itself is bound to the loader, which can outlive the caller's context, so that
    // context is watched separately.
    QPointer<QObject> guard(context);
    m_scope.read(personHouseholdSourceProvider)
        .queryFamily(m_tenantId, personId, this,
                     [this, guard, done = std::move(done),
                      answered = std::move(answered)](RepoResult<FamilyModel> family) mutable {
                         if (!guard)
                             return;
                         // Runs before the answer is judged and before the fields are read. A run
                         // of previews thus moves on to its next person even when this household
                         // failed or its lists are still loading.
                         if (answered)
                             answered();
                         if (!family.isSuccess() || !family.data()) {
                             const QString message = family.message().value_or(QString());
                             done(Result<HouseholdData>::fail(message.isEmpty() ? kSelectionFailed : message,
                                                              kNoHousehold));
                             return;
                         }
                         // The household is moved into the callback because the fields may arrive
                         // much later.
                         _readFields([guard, family = *family.data(),
                                      done = std::move(done)](Result<QList<FieldModel>> fields) mutable {
                             if (!guard)
                                 return;
                             if (!fields)
                                 done(Result<HouseholdData>::fail(fields.errorMessage()));
                             else
                                 done(Result<HouseholdData>::ok({std::move(family), fields.value()}));
                         });
                     });
}

void PersonSearchDetailsLoader::loadAddressPreview(const ResultPersonModel& person, QObject* context,
                                                   Callback<Result<QString>> done) {
    // Copied, since the reference to person need not be valid any more when the household arrives.
    const PersonSummaryModel summary = person.model();
    QPointer<QObject> guard(context);
    _readHousehold(summary.id, context,
                   [this, summary, guard, done = std::move(done)](Result<HouseholdData> household) mutable {
                       if (guard)
                           _previewOf(summary, std::move(household), guard, std::move(done));
                   });
}

void PersonSearchDetailsLoader::_previewOf(const PersonSummaryModel& summary, Result<HouseholdData> household,
                                           QObject* context, Callback<Result<QString>> done) {
    if (!household) {
        // A missing household gives an empty preview that counts as a success, so a run goes on
        // past it. A failure of the field definitions is passed on as a failure and ends the run.
        done(household.failure().code == kNoHousehold ? Result<QString>::ok(QString())
                                                      : Result<QString>::fail(household.errorMessage()));
        return;
    }
    QPointer<QObject> guard(context);
    _readLocations([summary, guard, household = std::move(household).value(),
                    done = std::move(done)](Result<QList<TxtModel>> locations) {
        if (!guard)
            return;
        if (!locations) {
            done(Result<QString>::fail(locations.errorMessage()));
            return;
        }
        done(Result<QString>::ok(_formatAddressPreview(PersonSearchSelection::fromSummary(
            household.family, household.fields, locations.value(), summary))));
    });
}

// A run of previews: where the asking stands, and the previews formed
// ahead of an earlier one still waiting for its lists.
struct PersonSearchDetailsLoader::PreviewRun {
    // Shared by the callbacks of the run, which keep it alive. Previews in formed are keyed by
    // their position in persons, and those below nextToHand have already been handed over.
    QList<std::shared_ptr<const ResultPersonModel>> persons;
    QPointer<QObject> context;
    EachPreview each;
    std::map<int, Result<QString>> formed;
    int nextToHand = 0;
    bool ended = false;
};

void PersonSearchDetailsLoader::loadAddressPreviews(QList<std::shared_ptr<const ResultPersonModel>> persons,
                                                    QObject* context, EachPreview each) {
    auto run = std::make_shared<PreviewRun>();
    run->persons = std::move(persons);
    run->context = context;
    run->each = std::move(each);
    _askPreview(run, 0);
}

// Asks for one person and, through the answered callback, for the next once that household has
// arrived. The chain stops at the end of the list, after a handed failure or when the context is
// gone; an empty list never calls each.
void PersonSearchDetailsLoader::_askPreview(const std::shared_ptr<PreviewRun>& run, int index) {
    if (run->ended || !run->context || index >= run->persons.size())
        return;
    const PersonSummaryModel summary = run->persons.at(index)->model();
    _readHousehold(
        summary.id, run->context,
        [this, run, index, summary](Result<HouseholdData> household) {
            _previewOf(summary, std::move(household), run->context, [run, index](Result<QString> preview) {
                // Example: person 0 still waits for the lists when the household of person 1
                // fails. The empty preview of person 1 is stored under 1 and stays there; once 0
                // is formed, the loop hands over 0 and then 1.
                run->formed.insert_or_assign(index, std::move(preview));
                // In list order: a preview formed early waits for the ones before it.
                for (auto next = run->formed.find(run->nextToHand);
                     next != run->formed.end() && !run->ended && run->context;
                     next = run->formed.find(run->nextToHand)) {
                    // The entry is taken out, and the end of the run and the next position are
                    // set, before each is called, so the run's state is already right if the
                    // callback leads back here or destroys the context. A failure is handed over
                    // as the last result, and previews stored behind it are not.
                    Result<QString> handed = std::move(next->second);
                    run->formed.erase(next);
                    run->ended = !handed;
                    run->each(run->nextToHand++, std::move(handed));
                }
            });
        },
        [this, run, index] { _askPreview(run, index + 1); });
}

// Reads household, genders and locations one after the other and answers once, unless the context
// goes first. Previews do without the genders, so those are first read here.
void PersonSearchDetailsLoader::buildSelection(const ResultPersonModel& person, QObject* context,
                                               Callback<Result<PersonSearchSelection>> done) {
    using Answer = Result<PersonSearchSelection>;
    const PersonSummaryModel summary = person.model();
    QPointer<QObject> guard(context);
    _readHousehold(summary.id, context,
                   [this, summary, guard, done = std::move(done)](Result<HouseholdData> household) mutable {
                       // No check of the guard is needed before this, as _readHousehold calls back
                       // only while the context lives.
                       if (!household) {
                           done(Answer::fail(household.errorMessage()));
                           return;
                       }
                       _readGenders([this, summary, guard, household = std::move(household).value(),
                                     done = std::move(done)](Result<QList<TxtModel>> genders) mutable {
                           if (!guard)
                               return;
                           // Without gender texts the selection is still built, from an empty
                           // list. A failure of the locations, by contrast, fails the whole
                           // selection.
                           _readLocations([summary, guard, household = std::move(household),
                                           genders = genders ? genders.value() : QList<TxtModel>{},
                                           done = std::move(done)](Result<QList<TxtModel>> locations) {
                               if (!guard)
                                   return;
                               if (!locations) {
                                   done(Answer::fail(locations.errorMessage()));
                                   return;
                               }
                               done(Answer::ok(PersonSearchSelection::fromSummary(
                                   household.family, household.fields, locations.value(), summary, genders)));
                           });
                       });
                   });
}

} // namespace orv
