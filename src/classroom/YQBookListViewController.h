/*
 * Declares the book list screen, which is its collection view's data source and delegate at once.
 * It is created through one of the two factories, and the source chosen there decides which
 * request viewDidLoad sends and where the title comes from. What an answer brings is kept in
 * books_ and introduceDict_, which the collection view callbacks read.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ViewController.h"

class YQBookOfChannelModel;
class YQChannelModel;
class YQClassroomApi;

// The books of a channel (or of a goods item) as a column of covers with their numbers and a
// lock on locked books, under the channel's introduction picture. A book opens its reader
// articles, locked or not.
class YQBookListViewController : public platform::ViewController,
                                 public platform::CollectionViewDataSource,
                                 public platform::CollectionViewDelegateFlowLayout {
 public:
  static constexpr const char* kPageName = "bookshelf.books";
  // Shown when an answer carries no list at all; an empty list does not trigger it.
  static constexpr const char* kNoMore = "未有更多内容";
  enum SourceType { kChannel = 0, kGoods = 1 };

  // The channel may be null: the request then goes out without an id, and the title can come from
  // the answer.
  static std::shared_ptr<YQBookListViewController> initWithChannel(
      const std::shared_ptr<YQChannelModel>& channel);
  static std::shared_ptr<YQBookListViewController> initWithGoodsId(const std::string& goodsId);
  // Defined in the .cpp, where YQClassroomApi is a complete type; api_ could not be destroyed with
  // only the forward declaration above.
  ~YQBookListViewController() override;

  int sourceType() const { return sourceType_; }
  const std::shared_ptr<YQChannelModel>& channelModel() const { return channelModel_; }
  const std::string& goodsId() const { return goodsId_; }
  // Title for a goods list, read when the view loads. Without it a fixed title is used; a channel
  // list ignores it.
  std::optional<std::string> goods_name;
  const std::vector<std::shared_ptr<YQBookOfChannelModel>>& books() const { return books_; }
  const std::optional<std::map<std::string, std::string>>& introduceDict() const {
    return introduceDict_;
  }
  // Creates the view on first call and returns the same one afterwards.
  const std::shared_ptr<platform::CollectionView>& collectionView();

  // Sends a new request on each call; a list that arrives replaces the old one and is not appended
  // to it.
  void loadChannelBooks();
  void loadGoodsBooks();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  int numberOfItemsInSection(platform::CollectionView&, int section) override;
  platform::CollectionViewCellPtr cellForItemAtIndexPath(platform::CollectionView&,
                                                         const platform::IndexPath&) override;
  std::shared_ptr<platform::CollectionReusableView> viewForSupplementaryElementOfKind(
      platform::CollectionView&, const std::string& kind, const platform::IndexPath&) override;
  std::optional<platform::Size> sizeForItemAtIndexPath(platform::CollectionView&,
                                                       platform::CollectionViewFlowLayout&,
                                                       const platform::IndexPath&) override;
  std::optional<platform::Size> referenceSizeForHeaderInSection(platform::CollectionView&,
                                                                platform::CollectionViewFlowLayout&,
                                                                int) override;
  void didSelectItemAtIndexPath(platform::CollectionView&, const platform::IndexPath&) override;

  std::string className() const override { return "YQBookListViewController"; }

 private:
  // Private so that a screen comes from a factory, which sets the source's data and puts the
  // object in a shared_ptr.
  explicit YQBookListViewController(int sourceType);
  std::optional<std::string> introduceImage() const;

  int sourceType_;
  std::shared_ptr<YQChannelModel> channelModel_;
  std::string goodsId_;
  std::vector<std::shared_ptr<YQBookOfChannelModel>> books_;
  // The channel's facts by key, of which "channel_name" and "introduce_img" are used. Only the
  // channel request fills it, so a goods list has no header picture.
  std::optional<std::map<std::string, std::string>> introduceDict_;
  std::shared_ptr<platform::CollectionView> collectionView_;
  std::unique_ptr<YQClassroomApi> api_;
};
