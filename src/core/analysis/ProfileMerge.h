#pragma once

#include <QString>

#include <vector>

namespace qrv {

class Profile;

// A change both sides made differently: the merge keeps ours.
struct MergeConflict {
    QString risk;   // full name in ours (base's where ours removed it); an employee's name
    QString what;   // "weight", "removed", "order", "employee Title", ...
    QString ours;   // the value kept
    QString theirs; // the value left out
};

// Three-way merge by risk (risks paired as CompareProfiles pairs them): `ours` becomes the merge.
// A change made on one side only is taken; the same change on both sides is taken once;
// different changes to the same property of the same risk, a removal on one side against a
// change on the other, two different risks added under one name, or two different moves or
// orders of the same risks are conflicts, for which ours stays. Staff are merged by name the
// same way. The profile stays a whole, valid tree whatever the inputs.
std::vector<MergeConflict> MergeProfiles(const Profile& base, Profile& ours, const Profile& theirs);

} // namespace qrv
