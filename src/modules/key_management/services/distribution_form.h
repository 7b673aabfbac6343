#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "modules/key_management/models/key_distribution.h"
#include "modules/key_management/models/key_model.h"

namespace orv {

// What the distribution form holds while the user edits it: one text per
// field, the chosen type of use and both dates. Nothing reaches the
// distribution before a save.
struct DistributionFormValues {
    QString serialNumber;
    QString eloLogic;
    QString elostar;
    QString salutation;
    QString firstName;
    QString lastName;
    QString street;
    QString postalCodeCity;
    QString phone;
    QString mobile;
    QString email;
    QString function;
    QString depot;
    QString remark;
    QString info;
    std::optional<qint64> typeOfUseId;
    // None for a record stored without an issue instant: it is saved as 0
    // until the user picks a day.
    std::optional<QDateTime> issued;
    std::optional<QDateTime> returned;
    // The member the recipient was taken over from in the person search;
    // none: the record's own member key stays.
    std::optional<qint64> memberKey = {};

    // The recipient's name as the overview matches it: the non-blank names
    // joined by one blank.
    QString personName() const;

    bool operator==(const DistributionFormValues&) const = default;
};

struct PlzOrt {
    QString plz;
    QString ort;
};

// "PLZ / Ort" split at runs of white space: the first part is the postal
// code whatever it holds, the rest (joined by one blank) the place.
PlzOrt splitPlzOrt(const QString& text);

// "dd.MM.yyyy" in the application zone; empty for none.
QString formatDate(const std::optional<QDateTime>& dateTime);

// The shortest decimal text of the deposit, always with a decimal point
// (5 gives "5.0").
QString formatDepot(double depot);

// The form's texts and choices for a distribution.
DistributionFormValues distributionFormValues(const KeyDistribution& distribution);

// The distribution a save sends. A draft takes the selected key set (and
// its tenant); a stored record keeps its own set, so saving an edit never
// moves it to the set selected in the drawer. The member key and the id
// come from existing; the row version is not carried over.
KeyDistribution buildDistributionFromForm(const DistributionFormValues& values,
                                          const std::optional<KeyDistribution>& existing, bool isDraft,
                                          const std::optional<KeyModel>& selectedKey, qint64 nowMilliseconds);

} // namespace orv
