#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "records/YQArticleOfBookModel.h"
#include "records/YQBookOfBookshelfModel.h"
#include "records/YQCourseResourceModel.h"
#include "records/YQOfferCourseModel.h"
#include "service/YQApiReplies.h"
#include "service/YQBaseApi.h"

// The book calls: the scan lookup, the user's bookshelf (add, remove, pages, search, the
// recommended book), the books of a goods item, a book's detail with its courses, videos,
// audios and reader articles, and the search of book names. Every call sends the version "v2"
// and, except the book-name search, the token. Where a call names required arguments, a
// missing one sends nothing and calls nothing back; the book calls (detail, courses, videos,
// audios, articles) check nothing and put a missing id into the path as "(null)".
class YQBooksApi : public YQBaseApi {
 public:
  using Books = OptionalList<YQBookOfBookshelfModel>;

  // The books of a channel (which wins) or an ISBN; requires one of them. (found, books) after a
  // 200 with a dictionary: found exactly when "book_exists" is the number 1; else (false,
  // nothing). Overlay.
  void getBookWithISBN(const Text& isbn, const Text& channelId,
                       std::function<void(bool, Books)> done);
  // Adds the book of a goods id to the bookshelf: true exactly after a 200.
  void addToBookshelfWithBookId(const Text& bookId, std::function<void(bool)> done);
  // Writes nothing to the log, neither a failure nor a mapping error. Overlay.
  void getBooksWithGoodsId(const Text& goodsId, std::function<void(Books)> done);
  // One page (none: "0"): (books, next page, total pages). Another status gives (empty, "1",
  // "1"), a failure (nothing, "1", "1"). Overlay.
  void getUserBooksOfBookshelfWithIndex(const Text& index,
                                        std::function<void(Books, std::string, std::string)> done);
  void getUserRecommendBooksOfBookshelf(
      std::function<void(std::shared_ptr<YQBookOfBookshelfModel>)> done);
  // One page (none: "0") of the books whose names match `keyword`: (books, next page); the list
  // is never nothing, (empty, "0") unless a 200.
  void getBooksOfBookshelfWithIndex(
      const Text& index, const Text& keyword,
      std::function<void(List<YQBookOfBookshelfModel>, std::string)> done);
  // Removes the entries of these shelf ids: true exactly after a 200.
  void removeBooksOfBookshelfWithShelfIds(const std::optional<std::vector<std::string>>& shelfIds,
                                          std::function<void(bool)> done);
  // Without token: the answer itself when a 200 brings a list, else null.
  void getBooksWithKeyword(const Text& keyword, std::function<void(nlohmann::json)> done);

  // A book, by its ISBN id. Overlay.
  void getDetailOfBook(const Text& isbnId,
                       std::function<void(std::shared_ptr<YQBookOfBookshelfModel>)> done);
  void getCoursesOfBook(const Text& isbnId,
                        std::function<void(OptionalList<YQOfferCourseModel>)> done);
  void getVideosOfBook(const Text& isbnId,
                       std::function<void(OptionalList<YQCourseResourceModel>)> done);
  void getAudiosOfBook(const Text& isbnId,
                       std::function<void(OptionalList<YQCourseResourceModel>)> done);
  void getArticlesOfBook(const Text& isbnId,
                         std::function<void(OptionalList<YQArticleOfBookModel>)> done);

 private:
  // Runs a prepared media request and decodes its "items"; checks nothing.
  void getMediasWithRequest(const YQApiOperation& operation, const std::string& isbnId,
                            std::function<void(OptionalList<YQCourseResourceModel>)> done);
};
