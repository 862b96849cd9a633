#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"
#include "records/YQArticleOfBookModel.h"
#include "records/YQBookOfBookshelfModel.h"
#include "records/YQOfferCourseModel.h"

class YQBooksApi;
class YQPlayerModel;
class YQShareAppView;
class YQWriteRecordNavView;

// One book of the bookshelf: a header with cover, name, author, illustrator and introduction,
// then a tile for each service the book offers (audio, courses, video, reader shares). A tile
// asks the service for its list the first time (and again after an empty answer) and opens the
// audio or video screen, the course page or the list of courses, or the reader shares. The bar
// buttons share the book and open the compose menu primed with it.
class YQBookshelfDetailViewController : public platform::ViewController,
                                        public platform::CollectionViewDataSource,
                                        public platform::CollectionViewDelegateFlowLayout {
 public:
  static constexpr const char* kPageName = "bookshelf.detial";
  // The application link of a shared book, followed by its ISBN id.
  static constexpr const char* kShareSchemePrefix = "syw://yw/bookshelf/book?isbn_id=";

  enum class ServiceKind { Audio, Courses, Video, Articles };
  struct Service {
    ServiceKind kind;
    std::string title;
    std::string icon;
  };
  using Items = std::vector<std::shared_ptr<YQPlayerModel>>;

  // The screen of a record with at least its `isbn_id`; the caller pushes it.
  explicit YQBookshelfDetailViewController(std::shared_ptr<YQBookOfBookshelfModel> book);
  ~YQBookshelfDetailViewController() override;
  std::string className() const override { return "YQBookshelfDetailViewController"; }

  const std::shared_ptr<YQBookOfBookshelfModel>& book() const { return book_; }
  // Every assignment reloads the collection.
  void setBook(std::shared_ptr<YQBookOfBookshelfModel> book);
  // The services of the current book, in a fixed order, read anew each time.
  std::vector<Service> services() const;
  // A tile's width: the whole screen for fewer than three services, else two a row.
  static double serviceWidth(std::size_t serviceCount);

  const std::vector<std::shared_ptr<YQOfferCourseModel>>& courses() const { return courses_; }
  const Items& vidoes() const { return vidoes_; }
  const Items& audios() const { return audios_; }
  const std::vector<std::shared_ptr<YQArticleOfBookModel>>& articles() const { return articles_; }
  const std::shared_ptr<YQBooksApi>& booksApi() const { return booksApi_; }

  // Made on first use.
  const std::shared_ptr<platform::CollectionView>& collectionView();
  const std::shared_ptr<platform::BarButtonItem>& shareItem();
  const std::shared_ptr<platform::BarButtonItem>& writeItem();
  // Made at the first tap on their buttons.
  const std::shared_ptr<YQShareAppView>& shareView() const { return shareView_; }
  const std::shared_ptr<YQWriteRecordNavView>& writeRecordView() const { return writeRecordView_; }

  void shareAction();
  void writeAction();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  int numberOfSectionsInCollectionView(platform::CollectionView&) override;
  int numberOfItemsInSection(platform::CollectionView&, int section) override;
  platform::CollectionViewCellPtr cellForItemAtIndexPath(platform::CollectionView&,
                                                         const platform::IndexPath&) override;
  std::optional<platform::Size> sizeForItemAtIndexPath(platform::CollectionView&,
                                                       platform::CollectionViewFlowLayout&,
                                                       const platform::IndexPath&) override;
  void didSelectItemAtIndexPath(platform::CollectionView&, const platform::IndexPath&) override;

 private:
  void loadDetail();
  // The tile's list: opened at once when held, else asked for.
  void selectService(ServiceKind kind);
  void requestService(ServiceKind kind, const std::string& isbnId);
  // Ends a tile's request: selection back on, the list opened when there is one.
  void finishService(ServiceKind kind);
  bool holdsList(ServiceKind kind) const;
  void openService(ServiceKind kind);
  void push(const std::shared_ptr<platform::ViewController>& screen);
  std::shared_ptr<YQBooksApi> api();

  std::shared_ptr<YQBookOfBookshelfModel> book_;
  std::shared_ptr<YQBooksApi> booksApi_;
  std::vector<std::shared_ptr<YQOfferCourseModel>> courses_;
  Items vidoes_;
  Items audios_;
  std::vector<std::shared_ptr<YQArticleOfBookModel>> articles_;
  std::shared_ptr<YQShareAppView> shareView_;
  std::shared_ptr<YQWriteRecordNavView> writeRecordView_;
  std::shared_ptr<platform::BarButtonItem> shareItem_;
  std::shared_ptr<platform::BarButtonItem> writeItem_;
  std::shared_ptr<platform::CollectionView> collectionView_;
};
