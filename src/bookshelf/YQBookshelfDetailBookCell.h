#pragma once

#include <memory>
#include <string>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextStyle.h"
#include "records/YQBookOfBookshelfModel.h"

// The head of a book's detail: the cover in its frame, the name, the author, the illustrator,
// the introduction (always whole), and the heading "在线资源" over a rule when the book offers
// any service. A name taller than three lines pushes author and illustrator under the cover.
class YQBookshelfDetailBookCell : public platform::CollectionViewCell {
 public:
  static std::string reuseIdentifier() { return "YQBookshelfDetailBookCell"; }
  std::string className() const override { return reuseIdentifier(); }
  // Names taller than this put author and illustrator under the cover.
  static constexpr double kNameHeightBesideCover = 60;

  YQBookshelfDetailBookCell();

  const std::shared_ptr<YQBookOfBookshelfModel>& book() const { return book_; }
  // Fills the cell and renews its constraints at once.
  void setBook(std::shared_ptr<YQBookOfBookshelfModel> book);

  // The name's and the introduction's heights as the layout reserves them.
  static double nameHeight(const YQBookOfBookshelfModel& book);
  static double introductionHeight(const YQBookOfBookshelfModel& book);
  static platform::TextAttributes introductionAttributes();

  const std::shared_ptr<platform::View>& bookView() const { return bookView_; }
  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<platform::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<platform::Label>& authorLabel() const { return authorLabel_; }
  const std::shared_ptr<platform::Label>& painterLabel() const { return painterLabel_; }
  const std::shared_ptr<platform::Label>& descLabel() const { return descLabel_; }
  const std::shared_ptr<platform::Label>& serviceLabel() const { return serviceLabel_; }
  const std::shared_ptr<platform::View>& lineView() const { return lineView_; }

 private:
  void renewConstraints();

  std::shared_ptr<YQBookOfBookshelfModel> book_;
  std::shared_ptr<platform::View> bookView_;
  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::Label> nameLabel_;
  std::shared_ptr<platform::Label> authorLabel_;
  std::shared_ptr<platform::Label> painterLabel_;
  std::shared_ptr<platform::Label> descLabel_;
  std::shared_ptr<platform::Label> serviceLabel_;
  std::shared_ptr<platform::View> lineView_;
};
