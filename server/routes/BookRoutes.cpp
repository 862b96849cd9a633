// The bookshelf, code scans, books and their services, book search, profiles and comments.
#include <algorithm>

#include "server/Call.h"
#include "server/ServiceError.h"
#include "server/ServiceStore.h"
#include "server/routes/RouteHelpers.h"
#include "server/routes/RouteTables.h"

namespace sywservice {

using namespace routes;
using Token = Route::Token;

namespace {
// One key per reader and book, so a book can be on a shelf only once. User "7" and goods "120"
// give "7:120".
std::string shelfKey(const std::string& userId, const std::string& goodsId) {
  return userId + ":" + goodsId;
}

// A book as the bookshelf, the scan result and the book page show it to this reader.
json bookFor(Call& call, json book) {
  // The lookup uses the goods_id in the passed record, so a caller that wants a group's shelf
  // state must set that id first, as scan does.
  auto shelf = call.store().get("shelf", shelfKey(call.userId(), textOf(book, "goods_id")));
  book["is_added"] = shelf ? "1" : "0";
  // The client's shelf_id is the entry's shelf_number, not the store key of the same name;
  // removeFromShelf expects these numbers back.
  book["shelf_id"] = shelf ? textOf(*shelf, "shelf_number") : "";
  // Replaced only for a book on the shelf; otherwise any created_at the book itself has stays.
  if (shelf) book["created_at"] = shelf->value("created_at", "");
  return book;
}

json bookByIsbn(Call& call, const std::string& isbn) {
  auto books =
      call.store().list("goods", [&](const json& b) { return textOf(b, "isbn_id") == isbn; });
  if (books.empty()) throw ServiceError::notFound("book " + isbn);
  // If several goods share the ISBN, the first in the store's order stands for all of them.
  return books.front();
}

std::vector<json> shelfOf(Call& call) {
  std::vector<json> books;
  auto entries = call.store().list(
      "shelf", [&](const json& entry) { return textOf(entry, "user_id") == call.userId(); });
  // The shelf is shown in the reverse of the order the store lists its entries.
  std::reverse(entries.begin(), entries.end());
  for (const auto& entry : entries) {
    // An entry whose book is no longer in the store is left out of the result but not removed.
    if (auto book = call.store().get("goods", textOf(entry, "goods_id"))) {
      books.push_back(bookFor(call, *book));
    }
  }
  return books;
}

std::vector<json> matching(Call& call, const std::string& keyword) {
  return call.store().list("goods", [&](const json& book) {
    // An empty keyword matches nothing here, because find would otherwise match every name. Names
    // match on any part, case-sensitively, but an ISBN only as a whole.
    return !keyword.empty() && (textOf(book, "goods_name").find(keyword) != std::string::npos ||
                                textOf(book, "bookname").find(keyword) != std::string::npos ||
                                textOf(book, "isbn_id") == keyword);
  });
}

Answer scan(Call& call) {
  std::vector<json> found;
  // channel_id wins when both are given. It can find several goods, and the ISBN may too, so both
  // branches fill the same list.
  if (auto channel = call.query("channel_id")) {
    found = call.store().list("goods",
                              [&](const json& b) { return textOf(b, "channel_id") == *channel; });
  } else if (auto isbn = call.query("isbn")) {
    found =
        call.store().list("goods", [&](const json& b) { return textOf(b, "isbn_id") == *isbn; });
  } else {
    throw ServiceError::badInput("isbn", "or channel_id is needed");
  }
  json items = json::array();
  for (auto& book : found) {
    if (!book.contains("books") || !book["books"].is_array()) {
      items.push_back(bookFor(call, book));
      continue;
    }
    // A group's scan lists its members, each standing for the group (its goods id, its place
    // on the shelf), so that the whole group is added at once.
    for (auto member : book["books"]) {
      // The member is a copy, so the stored group is unchanged. The id must be replaced before
      // bookFor, which looks up the shelf by it.
      member["goods_id"] = book["goods_id"];
      member["is_group"] = 1;
      items.push_back(bookFor(call, member));
    }
  }
  // book_exists depends on the goods found, not on the items: a group with an empty member list
  // still gives 1.
  return Answer::ok({{"book_exists", found.empty() ? 0 : 1}, {"items", items}});
}

Answer addToShelf(Call& call) {
  const std::string goodsId = call.text("goods_id");
  required(call, "goods", goodsId, "book");
  const std::string id = shelfKey(call.userId(), goodsId);
  // Adding a book again succeeds without a write, so the entry keeps its first number and date.
  if (!call.store().get("shelf", id)) {
    // The number the client names the entry by (the sample entries have the first ones).
    call.store().put("shelf", id,
                     {{"shelf_id", id},
                      {"shelf_number", call.store().nextNumber("shelf", 1001)},
                      {"user_id", call.userId()},
                      {"goods_id", goodsId},
                      {"created_at", nowText()}});
  }
  return Answer::ok();
}

Answer removeFromShelf(Call& call) {
  std::vector<std::string> numbers;
  // All numbers are read and checked before anything is removed, so a list with one bad element
  // removes nothing.
  for (const auto& number : call.list("shelf_ids")) {
    if (!number.is_string()) throw ServiceError::badInput("shelf_ids", "must be a list of texts");
    numbers.push_back(number.get<std::string>());
  }
  // Only the reader's own entries are gone through, so a number that is unknown or belongs to
  // another reader is passed over without an error.
  for (const auto& entry : call.store().list(
           "shelf", [&](const json& e) { return textOf(e, "user_id") == call.userId(); })) {
    if (std::find(numbers.begin(), numbers.end(), textOf(entry, "shelf_number")) != numbers.end()) {
      // Entries are matched by shelf_number but removed by shelf_id, which is the store key built
      // by shelfKey.
      call.store().remove("shelf", textOf(entry, "shelf_id"));
    }
  }
  return Answer::ok();
}

// The services of a book (courses, videos, audios, reader articles) by its ISBN.
Answer bookCourses(Call& call) {
  // An unknown ISBN is an error, while a known book without courses gives an empty list. The other
  // services below keep the same rule.
  const json book = bookByIsbn(call, call.path("isbn_id"));
  json items = json::array();
  // Each course is taken by value so that a field can be erased from the answer without touching
  // the listed row.
  for (auto course : call.store().list("course", [&](const json& c) {
         return textOf(c, "isbn_id") == textOf(book, "isbn_id");
       })) {
    course.erase("icon_coordinate");
    items.push_back(course);
  }
  return Answer::ok({{"items", items}});
}

// Resources do not name their book, so the path goes from ISBN to courses, from courses to
// sections, and from sections to resources. The routes pass type "2" for videos and "3" for
// audios.
Answer bookResources(Call& call, const std::string& type) {
  const json book = bookByIsbn(call, call.path("isbn_id"));
  std::vector<std::string> sections;
  for (const auto& course : call.store().list("course", [&](const json& c) {
         return textOf(c, "isbn_id") == textOf(book, "isbn_id");
       })) {
    for (const auto& section : call.store().list("section", [&](const json& s) {
           return textOf(s, "course_id") == textOf(course, "course_id");
         })) {
      sections.push_back(textOf(section, "section_id"));
    }
  }
  // One pass over the resources keeps them in the store's order, not grouped by course. A book
  // without sections gives an empty list.
  return Answer::ok({{"items", call.store().list("resource", [&](const json& r) {
                        return textOf(r, "resource_type") == type &&
                               std::find(sections.begin(), sections.end(),
                                         textOf(r, "section_id")) != sections.end();
                      })}});
}

Answer bookArticles(Call& call) {
  const json book = bookByIsbn(call, call.path("isbn_id"));
  // Any is_open value other than "0" counts as open, and an article tied to a course is left out.
  return Answer::ok({{"items", call.store().list("content", [&](const json& c) {
                        return textOf(c, "isbn_id") == textOf(book, "isbn_id") &&
                               textOf(c, "is_open") != "0" && textOf(c, "course_id").empty();
                      })}});
}

Answer bookNames(Call& call) {
  json names = json::array();
  // A missing q becomes an empty keyword, so the answer is an empty array. This route needs no
  // token, and the handler accordingly uses matching directly and not bookFor, which asks for the
  // user id.
  for (const auto& book : matching(call, call.query("q").value_or(""))) {
    // goods_id is read without a default, so every goods row must have one; the other fields fall
    // back to empty text.
    names.push_back({{"goods_id", book["goods_id"]},
                     {"goods_name", book.value("goods_name", "")},
                     {"bookname", book.value("bookname", "")},
                     {"isbn_id", book.value("isbn_id", "")}});
  }
  return Answer::ok(names);
}
}  // namespace

std::vector<Route> bookRoutes() {
  return {
      {"GET", "/syw/v2/scan", Token::Required, scan},
      {"POST", "/syw/v2/user/bookshelf", Token::Required, addToShelf},
      {"GET", "/syw/v2/goods/:goods_id/books", Token::Required,
       [](Call& call) {
         // Members are passed on as stored, so is_added follows the goods_id each member carries,
         // whereas scan puts the group's id in its place.
         const json goods = required(call, "goods", call.path("goods_id"), "book");
         json items = json::array();
         // A group lists its members; a single book lists itself.
         for (const auto& member : goods.value("books", json::array({goods}))) {
           items.push_back(bookFor(call, member));
         }
         return Answer::ok({{"items", items}});
       }},
      {"GET", "/syw/v2/user/bookshelf", Token::Required,
       [](Call& call) { return Answer::ok(numberedPage(shelfOf(call), call.cursor("page", 1))); }},
      {"GET", "/syw/v2/user/bookshelf/recommended", Token::Required,
       [](Call& call) {
         for (const auto& book : call.store().list("goods")) {
           // The first recommended book not yet on the reader's shelf is the answer, so adding it
           // makes the next call move on to another.
           if (book.value("is_recommend", 0) == 1 &&
               !call.store().get("shelf", shelfKey(call.userId(), textOf(book, "goods_id")))) {
             return Answer::ok({{"recommendation", bookFor(call, book)}});
           }
         }
         // With nothing left to recommend, the key is still sent, with a null value.
         return Answer::ok({{"recommendation", nullptr}});
       }},
      {"GET", "/syw/v2/user/bookshelf/search", Token::Required,
       [](Call& call) {
         // Without a q the whole shelf is returned, since an empty text is found in every name;
         // this differs from the open search, which returns nothing.
         const std::string keyword = call.query("q").value_or("");
         std::vector<json> found;
         for (const auto& book : shelfOf(call)) {
           if (textOf(book, "goods_name").find(keyword) != std::string::npos ||
               textOf(book, "bookname").find(keyword) != std::string::npos) {
             found.push_back(book);
           }
         }
         // Page numbers below 1 are raised to 1. The total is then dropped, so this answer differs
         // from the plain bookshelf page.
         json page = numberedPage(found, std::max(1LL, call.cursor("page", 1)));
         page.erase("total_pages");
         return Answer::ok(page);
       }},
      {"DELETE", "/syw/v2/user/bookshelf", Token::Required, removeFromShelf},
      {"GET", "/syw/v2/search/books", Token::None, bookNames},
      {"GET", "/syw/v2/bookshelf/books/:isbn_id", Token::Required,
       [](Call& call) {
         return Answer::ok(bookFor(call, bookByIsbn(call, call.path("isbn_id"))));
       }},
      {"GET", "/syw/v2/bookshelf/books/:isbn_id/courses", Token::Required, bookCourses},
      {"GET", "/syw/v2/bookshelf/books/:isbn_id/videos", Token::Required,
       [](Call& call) { return bookResources(call, "2"); }},
      {"GET", "/syw/v2/bookshelf/books/:isbn_id/audios", Token::Required,
       [](Call& call) { return bookResources(call, "3"); }},
      {"GET", "/syw/v2/bookshelf/books/:isbn_id/contents", Token::Required, bookArticles},
      {"GET", "/syw/v2/bookprofiles", Token::Required,
       [](Call& call) {
         // A missing parameter is reported apart from an id that matches no book.
         auto goodsId = call.query("goods_id");
         if (!goodsId) throw ServiceError::badInput("goods_id", "is missing");
         return Answer::ok(bookFor(call, required(call, "goods", *goodsId, "book")));
       }},
      {"GET", "/syw/v2/bookcomments", Token::Required,
       [](Call& call) {
         // A missing goods_id is not refused here, unlike for bookprofiles; it is compared as an
         // empty text.
         const std::string goodsId = call.query("goods_id").value_or("");
         return Answer::ok({{"items", call.store().list("book_comment", [&](const json& c) {
                               return textOf(c, "goods_id") == goodsId;
                             })}});
       }},
  };
}

}  // namespace sywservice
