/*
 * Turns a stored outbox row from JSON into a checked YQOutboxRow and back again. Reading is all or
 * nothing: the typed fields are taken first, then the account, the call's fields, the lists and
 * the step are checked, and a failed check returns nullopt, so a half-filled row never reaches the
 * caller. Both directions take step names from nameOf. The round trip is not exact for the early
 * steps: a row written as readingBound or sending comes back as Confirming.
 */
#include "service/YQOutboxRow.h"

#include <array>
#include <cmath>
#include <utility>

using nlohmann::json;
using Step = YQOutboxRow::Step;

namespace {

// stepNamed finds only the steps listed here, so a new Step needs an entry here as well as a case
// in nameOf. Without the entry, a row stored under its name is rejected whole.
constexpr std::array<Step, 8> kSteps = {Step::ReadingBound,  Step::Sending,       Step::Confirming,
                                        Step::GivenBack,     Step::CheckingTwins, Step::Dropped,
                                        Step::RepeatRefused, Step::Settled};

// A field of the row: absent is `fallback`, another type makes the row unreadable.
template <class T>
bool field(const json& row, const char* name, T& value) {
  const auto found = row.find(name);
  // Absent and null both leave `value` as the caller initialised it, so the defaults of
  // YQOutboxRow and of read's locals stand.
  if (found == row.end() || found->is_null()) return true;
  if constexpr (std::is_same_v<T, std::string>) {
    if (!found->is_string()) return false;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!found->is_boolean()) return false;
  } else if constexpr (std::is_same_v<T, double>) {
    // Integers pass too: a time stored as 12 is read as 12.0.
    if (!found->is_number() || !std::isfinite(found->get<double>())) return false;
  }
  value = found->get<T>();
  return true;
}

std::optional<Step> stepNamed(const std::string& name) {
  for (Step step : kSteps) {
    if (name == YQOutboxRow::nameOf(step)) return step;
  }
  return std::nullopt;
}

}  // namespace

const char* YQOutboxRow::nameOf(Step step) {
  switch (step) {
    case Step::ReadingBound:
      return "readingBound";
    case Step::Sending:
      return "sending";
    case Step::Confirming:
      return "confirming";
    case Step::GivenBack:
      return "givenBack";
    case Step::CheckingTwins:
      return "checkingTwins";
    case Step::Dropped:
      return "dropped";
    case Step::RepeatRefused:
      return "repeatRefused";
    case Step::Settled:
      return "settled";
  }
  // Reached only by a value outside the enum. Read back, an empty name counts as no step, and the
  // flags decide.
  return "";
}

std::optional<YQOutboxRow> YQOutboxRow::read(const json& stored, const std::string& userId) {
  if (!stored.is_object()) return std::nullopt;
  YQOutboxRow row;
  std::string step;
  std::string storedId;
  std::string refusal;
  bool givenBack = false;
  if (!field(stored, "key", row.key) || !field(stored, "kind", row.kind) ||
      !field(stored, "userId", row.userId) || !field(stored, "identity", row.identity) ||
      !field(stored, "step", step) || !field(stored, "sentAt", row.sentAtWall) ||
      !field(stored, "heardAt", row.heardAtWall) || !field(stored, "repeated", row.repeated) ||
      !field(stored, "storedId", storedId) || !field(stored, "givenBack", givenBack) ||
      !field(stored, "refusedAs", row.refusedAs) || !field(stored, "refusal", refusal)) {
    return std::nullopt;
  }
  if (row.key.empty() || row.kind.empty()) return std::nullopt;
  // A row of another account is not this one's to send, whatever table it lies in.
  if (row.userId.empty()) {
    // A row that names no account is taken over by the account it is read for, and toJSON then
    // writes that id.
    row.userId = userId;
  } else if (row.userId != userId) {
    return std::nullopt;
  }
  const auto fields = stored.find("fields");
  if (fields == stored.end() || !fields->is_object()) return std::nullopt;
  row.fields = *fields;
  // An absent bound becomes JSON null, as in a new row. value() throws on anything but an object,
  // which the first check has ruled out.
  row.bound = stored.value("bound", json());
  if (!storedId.empty()) row.storedId = storedId;
  if (!refusal.empty()) row.refusal = refusal;
  if (const auto beside = stored.find("seenBeside"); beside != stored.end() && !beside->is_null()) {
    if (!beside->is_array()) return std::nullopt;
    for (const auto& id : *beside) {
      if (!id.is_string()) return std::nullopt;
      row.seenBeside.push_back(id.get<std::string>());
    }
  }
  if (!row.refusedAs.empty() && row.refusedAs != "refused" && row.refusedAs != "signInNeeded" &&
      row.refusedAs != "notSent") {
    return std::nullopt;
  }
  // A stored name wins over the flags, and an unknown name rejects the row instead of falling back
  // on them. Without a name a stored id outranks givenBack: a row with both becomes CheckingTwins.
  if (!step.empty()) {
    const auto named = stepNamed(step);
    if (!named) return std::nullopt;
    row.step = *named;
  } else if (row.storedId) {
    row.step = Step::CheckingTwins;
  } else if (givenBack) {
    row.step = Step::GivenBack;
  } else {
    row.step = Step::Confirming;
  }
  // A row is written as its call leaves: one that says nothing left yet has lost its answer.
  if (row.step == Step::ReadingBound || row.step == Step::Sending) row.step = Step::Confirming;
  // That step is about copies beside storedId, so without an id there is nothing to set them
  // against. The check stands after the step is settled, so it also covers a row that names the
  // step itself.
  if (row.step == Step::CheckingTwins && !row.storedId) return std::nullopt;
  return row;
}

json YQOutboxRow::toJSON() const {
  json row = {{"key", key},
              {"kind", kind},
              {"userId", userId},
              {"identity", identity},
              {"fields", fields},
              {"bound", bound},
              {"step", nameOf(step)},
              {"sentAt", sentAtWall},
              {"heardAt", heardAtWall},
              {"repeated", repeated},
              // Read by a program of an earlier version, which knows no step.
              {"givenBack", step == Step::GivenBack}};
  // Optional values are written only when set; read takes their absence as the default.
  if (storedId) row["storedId"] = *storedId;
  if (!refusedAs.empty()) row["refusedAs"] = refusedAs;
  if (refusal) row["refusal"] = *refusal;
  if (!seenBeside.empty()) row["seenBeside"] = seenBeside;
  return row;
}
