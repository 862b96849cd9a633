#pragma once

#include <vector>

#include "service/YQOutbox.h"

// The kinds of call the outbox owns, as data: a comment (or a reply), a child and a text, photo
// or audio record. Each gives its call, what bounds a look for it (read before it is sent), its
// look and, where the service can delete, its delete; the outbox does the rest. A record or a
// child not found after its call's life is sent again (a late twin is deleted); a comment, which
// the service cannot delete, is given back to its content's comment bar instead.
//
// The fields of each: "comment" (a YQCommentModel's archive); "baby" (a YQBabyModel's);
// "record" (a YQContentDetailModel's, with its media already up) with "isbn", "imageIds" and
// `kMediaDigests` (the digests of its pictures' and its audio's bytes, which tell it apart from
// another record of the same text; a video's object key), and `kQuiet` true when its sender
// tells the user itself (the video queue): its call shows no network message then. A record's
// look takes an entry of its type and text only when the entry's detail shows what the call
// sent: the ids "imageIds" names, its audio, book, child and reader setting.
class YQOutboxKinds {
 public:
  static constexpr const char* kComment = "comment";
  static constexpr const char* kBaby = "baby";
  static constexpr const char* kRecord = "record";
  static constexpr const char* kMediaDigests = "mediaDigests";
  static constexpr const char* kQuiet = "quiet";

  static constexpr const char* kCommentCheckingMessage = "正在确认评论是否已发表，请稍候";
  static constexpr const char* kCommentCannotTellMessage = "无法确认评论是否已发表，请稍后再试";
  static constexpr const char* kCommentGivenBackMessage = "未找到刚发的评论，已放回评论框";
  static constexpr const char* kBabyCheckingMessage = "正在确认宝宝是否已添加，请稍候";
  static constexpr const char* kBabyCannotTellMessage = "无法确认宝宝是否已添加，请稍后再试";
  // The lists of children read them again when one was added, whoever is there to hear it.
  static constexpr const char* kBabyAddedNotification = "com.syw.babyAddNewBabyNotification";
  static constexpr const char* kRecordCheckingMessage = "正在确认内容是否已发表，请稍候";
  static constexpr const char* kRecordCannotTellMessage = "网络异常，请稍后再试";

  static std::vector<YQOutbox::Kind> all();
};
