#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

class YQContentDetailModel;
class YQUserArticleModel;

// How a record the user sent is known among the entries of the user's own time line, which
// carry no media address: by the key of its cover inside the entry's cover addresses (a video's
// cover is uploaded once for its record, under a name of its own), with its content type and
// its text as the entry shows it (the summary, else the title: the start of the text) as a
// check. A record without a cover of its own (text, photos, audio) is told from the entries
// that were listed before it was sent. A record that has neither (no cover key, the earlier
// entries not read) cannot be told from the user's other posts of the same text: it matches
// nothing, and a look for it cannot tell.
//
// A record made by one call of the user's (`ofCall`) is more than its type and text: its
// pictures, audio, book, child and reader setting tell it from the user's other posts of the
// same text, and only the record's detail shows them. An entry that matches is then the record
// only when its detail is what the call sent (`compare`).
class YQPublishedRecordMatch {
 public:
  // The record as it was sent: its type, text and cover.
  static YQPublishedRecordMatch ofRecord(const YQContentDetailModel& record);
  // The record as one call sent it: with the book and the ids its pictures' upload returned
  // (each upload returns new ids: another post's pictures never have them).
  static YQPublishedRecordMatch ofCall(const YQContentDetailModel& record,
                                       const std::optional<std::string>& isbn,
                                       const std::optional<std::vector<std::string>>& imageIds);
  // A value of the record as its publish sends it: one left out (empty, or white space alone)
  // is none.
  static std::string chosen(const std::optional<std::string>& value);
  // The key of a stored object in its address: the path without scheme, host, query and
  // fragment, and without its leading "/" (empty when the address has no path).
  static std::string objectKeyOf(const std::string& address);

  // The content ids the time line listed before the record was sent: none of them is it.
  void setEarlierIds(std::set<std::string> ids) { earlierIds_ = std::move(ids); }
  const std::optional<std::set<std::string>>& earlierIds() const { return earlierIds_; }
  const std::string& coverKey() const { return coverKey_; }

  // Whether the record can be known at all: by its cover key, or from the earlier entries.
  bool canTell() const { return !coverKey_.empty() || earlierIds_.has_value(); }
  bool matches(const YQUserArticleModel& entry) const;
  // True when `entry` was listed before the record was sent: the entries after it are older.
  bool isEarlier(const YQUserArticleModel& entry) const;

  // Whether an entry that matches is the record only once its detail says so: a call's record
  // without a cover of its own (a video is known by its cover).
  bool confirmsByDetail() const { return sent_.has_value() && coverKey_.empty(); }
  // What the detail of a matching entry says: the call's record, another post (something the
  // user chose differs), or cannot tell (the detail lacks what would tell).
  enum class Detail { Same, Other, CannotTell };
  Detail compare(const YQContentDetailModel& detail) const;

 private:
  // What the call sent beside its type and text, as the detail shows it.
  struct Sent {
    std::string isbn;
    std::string babyId;
    std::string open;
    std::string audioKey;
    std::optional<std::vector<std::string>> imageIds;
  };

  std::string contentType_;
  std::string text_;
  std::string coverKey_;
  std::optional<std::set<std::string>> earlierIds_;
  std::optional<Sent> sent_;
};
