/*
 * Lets the user fill in a child's photo, name, birthday and sex, then stores the result. Rows
 * write into the form's own record, and each change re-evaluates the save button. A tap on it
 * uploads a newly picked photo first, then sends either an add through the outbox or an update
 * through the API. The answer comes back to the form, which frees the button and then offers the
 * questionnaire or pops. One flag, saving_, keeps the button off from the tap to the answer, so
 * each path that ends a save has to clear it. The view must load first, since that creates the API
 * object.
 */
#include "account/YQBabyEditViewController.h"

#include <nlohmann/json.hpp>

#include "account/YQAvatarSourcePicker.h"
#include "account/YQBabyAvatarCell.h"
#include "account/YQBabyQuestionPresenting.h"
#include "account/YQBabySexCell.h"
#include "account/YQBabyTextFieldCell.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQPixelImage.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/Archiver.h"
#include "platform/base/Dates.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Permissions.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "records/YQBabyModel.h"
#include "records/YQQuestionModel.h"
#include "service/YQAccountOutbox.h"
#include "service/YQBabyApi.h"
#include "service/YQOutbox.h"
#include "service/YQOutboxKinds.h"

namespace {
// The form's own disabled colour, not the theme's.
const platform::Color kSaveDisabledColor = platform::Color::rgb(240, 107, 107);
// These numbers follow the order of keysArray(), whose size gives the row count; reordering one
// means changing the other.
constexpr int kNameRow = 0;
constexpr int kBirthdayRow = 1;
constexpr int kSexRow = 2;
constexpr double kAvatarMaxWidth = 90;
}  // namespace

// The form edits a copy, so the caller's record stays as it was whatever the user types. A null
// child gives an empty record and add mode.
YQBabyEditViewController::YQBabyEditViewController(const std::shared_ptr<YQBabyModel>& baby)
    : babyModel_(baby ? baby->copy() : std::make_shared<YQBabyModel>()), addBaby_(!baby) {}

// Tests the member instead of calling datePicker(), which would build a picker here and ask for
// shared ownership of an object already being destroyed.
YQBabyEditViewController::~YQBabyEditViewController() {
  if (datePicker_) datePicker_->hide();
}

std::weak_ptr<YQBabyEditViewController> YQBabyEditViewController::weakSelf() {
  return strongSelf();
}

// Needs the form to be owned by a shared_ptr already, so neither this nor weakSelf() can be used
// from the constructor.
std::shared_ptr<YQBabyEditViewController> YQBabyEditViewController::strongSelf() {
  return std::static_pointer_cast<YQBabyEditViewController>(shared_from_this());
}

// Swaps only the record, again as a copy. The mode, the rows on screen and the button are not
// touched here.
void YQBabyEditViewController::setBabyModel(const std::shared_ptr<YQBabyModel>& baby) {
  babyModel_ = baby ? baby->copy() : nullptr;
}

std::vector<std::map<std::string, std::string>> YQBabyEditViewController::keysArray() const {
  return {{{"title", "名字"}}, {{"title", "生日"}}, {{"title", "性别"}}};
}

// ---- Parts, made on first use

const std::shared_ptr<platform::TableView>& YQBabyEditViewController::tableView() {
  if (!tableView_) {
    tableView_ = std::make_shared<platform::TableView>(platform::TableViewStyle::Plain);
  }
  return tableView_;
}

const std::shared_ptr<platform::Button>& YQBabyEditViewController::doneButton() {
  if (!doneButton_) {
    doneButton_ = platform::Button::make(platform::ButtonType::System);
    doneButton_->setTitleColor(platform::Color::white());
    doneButton_->titleLabel()->setFont(platform::Font::system(19));
    doneButton_->layer().setCornerRadius(4);
    doneButton_->setClipsToBounds(true);
    // Starts off, in the matching colour, because nothing has been evaluated yet;
    // enableDoneButton() changes both together later.
    doneButton_->setEnabled(false);
    doneButton_->setBackgroundColor(kSaveDisabledColor);
    doneButton_->addTarget(strongSelf(), &YQBabyEditViewController::doneAction,
                           platform::ControlEventTouchUpInside);
  }
  return doneButton_;
}

const std::shared_ptr<platform::View>& YQBabyEditViewController::tableFooterView() {
  if (!tableFooterView_) {
    // The height of 120 holds a gap of 20, the button's 50 and 50 left below it. On a screen 375
    // wide the button is 355 wide.
    tableFooterView_ = std::make_shared<platform::View>(
        platform::Rect{0, 0, platform::Display::main().size().width, 120});
    auto footer = tableFooterView_;
    auto button = doneButton();
    footer->addSubview(button);
    button->makeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(footer->topAnchor()).offset(20);
      make.left().equalTo(footer->leftAnchor()).offset(10);
      make.right().equalTo(footer->rightAnchor()).offset(-10);
      make.height().equalTo(50);
    });
  }
  return tableFooterView_;
}

const std::shared_ptr<YQDatePicker>& YQBabyEditViewController::datePicker() {
  if (!datePicker_) {
    datePicker_ = std::make_shared<YQDatePicker>();
    // Both limits come from the moment of first use, from fifteen years back up to now. The picker
    // is kept, so later openings use the same range.
    const double now = platform::Dates::now();
    datePicker_->setMinimumDate(platform::Dates::addingYears(now, -15));
    datePicker_->setMaximumDate(now);
    datePicker_->setDatePickerMode(platform::DatePickerMode::Date);
    datePicker_->setDelegate(strongSelf());
    tableView()->addSubview(datePicker_);
  }
  return datePicker_;
}

const std::shared_ptr<YQBabyQuestionPresenting>& YQBabyEditViewController::questionView() {
  // make() may give nothing, so callers test the result. The member then stays empty and the next
  // call tries again.
  if (!questionView_) questionView_ = YQBabyQuestionPresenting::make();
  return questionView_;
}

// ---- Life cycle

void YQBabyEditViewController::viewDidLoad() {
  setTitle(addBaby_ ? "添加宝贝" : "修改信息");
  // Uploads, updates and the survey calls all go through this object, so none of them may run
  // before the view has loaded.
  api_ = std::make_shared<YQBabyApi>();
  auto self = strongSelf();
  auto table = tableView();
  table->setBackgroundColor(yq_backgroundColor());
  table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
  table->setTableFooterView(tableFooterView());
  // Registered before the table gets its data source: cellForRowAtIndexPath() uses the dequeued
  // cells without testing the casts.
  table->registerCellClass<YQBabyTextFieldCell>(YQBabyTextFieldCell::reuseIdentifier());
  table->registerCellClass<YQBabySexCell>(YQBabySexCell::reuseIdentifier());
  table->registerCellClass<YQBabyAvatarCell>(YQBabyAvatarCell::reuseIdentifier());
  table->setDataSource(self);
  table->setDelegate(self);
  view()->addSubview(table);
  table->makeConstraints([&](platform::ConstraintMaker& make) { make.edges().equalTo(0); });
  isAvatarHadUpload_ = false;
  setupButtonTitle();
  // Comes last, so that from here on changes to the record reach the button. It evaluates nothing
  // itself; building the sex row does that through setSex(), which is how a complete child opened
  // for editing gets an enabled button.
  addObserver();
}

void YQBabyEditViewController::viewWillAppear(bool animated) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
}

void YQBabyEditViewController::viewDidAppear(bool) {
  // Asked again without animation once the form is on screen, so the bar is visible even if the
  // transition left it hidden.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void YQBabyEditViewController::viewWillDisappear(bool) {
  // Closes the page view opened in viewWillAppear(); both calls must use the same name to pair up.
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

void YQBabyEditViewController::setupButtonTitle() {
  doneButton()->setTitle(addBaby_ ? "添加" : "保存");
}

void YQBabyEditViewController::addObserver() { observing_ = true; }

// ---- The record and the button

void YQBabyEditViewController::setName(const std::string& name) {
  // Before the view has loaded, a setter changes only the record. Afterwards an emptied name turns
  // the button off again.
  babyModel_->name = name;
  if (observing_) enableDoneButton();
}

void YQBabyEditViewController::setSex(const std::string& sex) {
  babyModel_->sex = sex;
  if (observing_) enableDoneButton();
}

void YQBabyEditViewController::setBirthday(double date) {
  babyModel_->birthday = records::Date{date};
  if (observing_) enableDoneButton();
}

void YQBabyEditViewController::enableDoneButton() {
  auto button = doneButton();
  // A save under way keeps the button off until its answer, so one tap saves once.
  const bool filled = !saving_ && !YQTool::isEmptyString(babyModel_->name) &&
                      !YQTool::isEmptyString(babyModel_->sex) && babyModel_->birthday.has_value();
  // With a name, a sex and a birthday the button goes on in the theme colour; with one missing it
  // goes off in the disabled colour. During a save it is off but neither colour line runs, so it
  // keeps the colour it had when tapped.
  button->setEnabled(filled);
  if (filled) button->setBackgroundColor(yq_themeColor());
  if (!filled && !saving_) button->setBackgroundColor(kSaveDisabledColor);
}

// ---- Rows

int YQBabyEditViewController::numberOfRowsInSection(platform::TableView&, int section) {
  return section == 0 ? static_cast<int>(keysArray().size()) : 1;
}

platform::TableViewCellPtr YQBabyEditViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& path) {
  // The form owns the table and the cells keep these callbacks, so a strong pointer in them could
  // keep the form alive in a cycle.
  std::weak_ptr<YQBabyEditViewController> weak = weakSelf();
  if (path.section == 1) {
    auto cell = std::dynamic_pointer_cast<YQBabyAvatarCell>(
        table.dequeueReusableCell(YQBabyAvatarCell::reuseIdentifier(), path));
    cell->updateWithAvatarUrl(babyModel_->avatar, avatarImage_);
    return cell;
  }
  if (path.row() == kSexRow) {
    auto cell = std::dynamic_pointer_cast<YQBabySexCell>(
        table.dequeueReusableCell(YQBabySexCell::reuseIdentifier(), path));
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    // Writes the default into the record, not just the cell: a new child counts as having sex "1"
    // without a tap, leaving only name and birthday to fill in. It also re-evaluates the button.
    setSex(babyModel_->sex.value_or("1"));
    cell->setSex(babyModel_->sex);
    cell->setDidSelectedSex([weak](const std::string& sex) {
      if (auto form = weak.lock()) form->setSex(sex);
    });
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<YQBabyTextFieldCell>(
      table.dequeueReusableCell(YQBabyTextFieldCell::reuseIdentifier(), path));
  auto field = cell->textField();
  if (path.row() == kNameRow) {
    field->setPlaceholder("名字");
    field->setEnabled(true);
    field->setUserInteractionEnabled(true);
    field->setText(babyModel_->name.value_or(""));
    // The name reaches the record when editing ends, not with each character. Code that reads the
    // record or reloads the table therefore ends editing first.
    cell->setDidEndEditing([weak](const std::string& text) {
      if (auto form = weak.lock()) form->setName(text);
    });
  } else {
    field->setPlaceholder("生日");
    field->setEnabled(false);
    // The row, not the field, takes the tap that opens the picker.
    field->setUserInteractionEnabled(false);
    field->setText(babyModel_->birthday ? platform::Dates::format(
                                              babyModel_->birthday->secondsSince1970, "yyyy-MM-dd")
                                        : "");
    // A reused cell may still hold the name row's callback, which would write the birthday's text
    // into the name.
    cell->setDidEndEditing(nullptr);
  }
  return cell;
}

std::optional<double> YQBabyEditViewController::heightForRowAtIndexPath(
    platform::TableView&, const platform::IndexPath& path) {
  if (path.section == 0) return kRowHeight;
  // The avatar row's height depends on the stored address and the picked photo, so a change to
  // either needs a reload to show properly.
  return YQBabyAvatarCell::rowHeight(babyModel_->avatar, avatarImage_);
}

void YQBabyEditViewController::didSelectRowAtIndexPath(platform::TableView& table,
                                                       const platform::IndexPath& path) {
  table.deselectRowAtIndexPath(path, true);
  if (path.section == 1) {
    view()->endEditing(true);
    showAvatarSheet();
  } else if (path.row() == kBirthdayRow) {
    // Puts a half-typed name into the record before the picker opens. Choosing a date reloads the
    // table, which refills the name field from the record and would drop text not yet stored.
    view()->endEditing(true);
    auto picker = datePicker();
    // Without a birthday the picker stays at whatever date it already shows.
    if (babyModel_->birthday) picker->setDate(babyModel_->birthday->secondsSince1970);
    picker->show();
  }
}

// ---- Birthday

void YQBabyEditViewController::datePicker(YQDatePicker&, double date) {
  // The record changes before the reload because the birthday row takes its text from it.
  setBirthday(date);
  tableView()->reloadData();
}

// ---- Avatar

void YQBabyEditViewController::showAvatarSheet() {
  // The form fills both parameters, being the view controller on screen as well as the image
  // picker's delegate.
  auto form = strongSelf();
  YQAvatarSourcePicker::showSourceSheet(form, form);
}

void YQBabyEditViewController::checkCaptureAccessForCamera() {
  auto form = strongSelf();
  YQAvatarSourcePicker::checkCaptureAccessForCamera(form, form);
}

void YQBabyEditViewController::showPickerControllerWithType(platform::ImagePickerSource type) {
  auto form = strongSelf();
  YQAvatarSourcePicker::showPickerControllerWithType(form, form, type);
}

void YQBabyEditViewController::imagePickerDidFinishPicking(platform::ImagePickerController& picker,
                                                           const platform::PickedMedia& media) {
  std::weak_ptr<YQBabyEditViewController> weak = strongSelf();
  YQAvatarSourcePicker::pickedImage(
      media, kAvatarMaxWidth, [weak](std::shared_ptr<YQPixelImage> image) {
        auto form = weak.lock();
        // Without an image the earlier photo and its upload state stay as they were.
        if (!form || !image) return;
        form->avatar_ = std::move(image);
        form->avatarImage_ = std::make_shared<platform::Image>(
            platform::Size{form->avatar_->width(), form->avatar_->height()},
            form->avatar_->scale());
        // A new photo has no address yet, so the next save has to upload it even if an earlier one
        // was already sent.
        form->isAvatarHadUpload_ = false;
        form->tableView()->reloadData();
      });
  picker.dismiss(true);
}

// ---- Save

void YQBabyEditViewController::doneAction(platform::Control& sender) {
  // Ending the edit hands the typed name to the record before anything is sent. Setting saving_
  // next means a change made while waiting cannot switch the button back on.
  view()->endEditing(true);
  saving_ = true;
  sender.setEnabled(false);
  babyModel_->user_id = YQGlobalConfig::userId();
  // Without a new photo the record is ready to go. If an upload succeeded but the save after it
  // failed, the flag is still true and the retry sends only the record.
  if (!avatar_ || isAvatarHadUpload_) {
    saveEdit();
  } else {
    uploadAvatarThenSave();
  }
}

void YQBabyEditViewController::uploadAvatarThenSave() {
  auto self = strongSelf();  // the upload's answer keeps the form until it has run
  // Remembers which photo was sent. If A is uploading and the user picks B, avatar_ no longer
  // equals A when the answer comes: the record gets A's address now, the flag stays false, and the
  // next save uploads B.
  auto uploaded = avatar_;
  api_->uploadAvatar(uploaded, [self, uploaded](std::shared_ptr<YQAvatarModel> record) {
    if (!record) {
      // The photo stays picked and counts as not uploaded, so the next save sends it again.
      YQTool::showMessage("头像保存失败");
      self->finishSave();
      return;
    }
    self->babyModel_->avatar = record->url;
    // A photo picked while this one was on its way still needs its own upload.
    if (self->avatar_ == uploaded) self->isAvatarHadUpload_ = true;
    self->saveEdit();
  });
}

void YQBabyEditViewController::saveEdit() {
  std::weak_ptr<YQBabyEditViewController> weak = weakSelf();
  // The mode decides the route, and it changes to edit as soon as an add is confirmed. An update
  // needs the child's id; without one the save ends here with a message and the button is freed.
  if (addBaby_) {
    sendAdd();
  } else if (babyModel_->baby_id) {
    api_->updateWithModel(babyModel_, [weak](std::shared_ptr<YQBabyModel> baby) {
      if (auto form = weak.lock()) form->finishUpdate(baby);
    });
  } else {
    YQTool::showMessage("保存失败");
    finishSave();
  }
}

namespace {
// Whether two forms would add the same child: its name, sex and day of birth.
bool sameChoices(const YQBabyModel& a, const YQBabyModel& b) {
  // Compares the formatted day, not the seconds, so two moments on the same day count as equal.
  // Two missing birthdays are equal as well.
  auto day = [](const YQBabyModel& baby) {
    return baby.birthday ? platform::Dates::format(baby.birthday->secondsSince1970, "yyyy-MM-dd")
                         : std::string();
  };
  return a.name == b.name && a.sex == b.sex && day(a) == day(b);
}
}  // namespace

void YQBabyEditViewController::sendAdd() {
  // Without an outbox nothing can be sent, so this goes through the ordinary failure path, which
  // frees the button and shows the message.
  auto outbox = YQAccountOutbox::ofSignedInAccount();
  if (!outbox) {
    finishAdd(nullptr, std::nullopt);
    return;
  }
  std::weak_ptr<YQBabyEditViewController> weak = weakSelf();
  // A snapshot: edits made while waiting do not alter it, so it can be compared with the form
  // later and can stand in for the child if the answer carries none.
  auto sent = babyModel_->copy();
  // Heard after "cannot tell", the user may have changed the form meanwhile: what they changed
  // stays, as an edit of the child added.
  auto heardLater = std::make_shared<bool>(false);
  // The replies hold the form weakly, so an answer arriving after it has closed changes nothing
  // here. They share heardLater through a pointer: cannotTell sets it and stored reads it.
  YQOutbox::Reply reply;
  reply.stored = [weak, sent, heardLater](const nlohmann::json& answer) {
    auto form = weak.lock();
    if (!form) return;
    std::shared_ptr<YQBabyModel> added;
    if (answer.contains("baby")) {
      added =
          std::dynamic_pointer_cast<YQBabyModel>(platform::Archiver::decodeRecord(answer["baby"]));
    }
    // Stays empty when the answer lacks the field or holds something other than text; finishAdd()
    // gives that case its own meaning.
    Text needQstnaire;
    if (answer.contains("needQstnaire") && answer["needQstnaire"].is_string()) {
      needQstnaire = answer["needQstnaire"].get<std::string>();
    }
    if (!added) {
      // Found by a look: the child as it was sent, with the id it was stored under.
      added = sent->copy();
      added->baby_id = answer.value("id", "");
    }
    // Example: the child is sent as "Ann", cannotTell frees the form, and the user types "Anna".
    // When stored arrives both conditions hold and "Anna" is kept. Without an earlier cannotTell
    // the stored child replaces the form's record.
    form->finishAdd(added, needQstnaire, *heardLater && !sameChoices(*form->babyModel_, *sent));
  };
  reply.notStored = [weak](const YQOutbox::NotStored& notStored) {
    auto form = weak.lock();
    if (!form) return;
    // No message means a plain failure with the form's own wording; otherwise the given text is
    // shown instead. Both ways free the button and stay in add mode.
    if (!notStored.message) {
      form->finishAdd(nullptr, std::nullopt);
      return;
    }
    form->finishSave();
    YQTool::showMessage(*notStored.message);
  };
  // The outbox keeps it and said so: the next 添加 of this child joins its row and looks first.
  reply.cannotTell = [weak, heardLater] {
    *heardLater = true;
    if (auto form = weak.lock()) form->finishSave();
  };
  outbox->send(YQOutboxKinds::kBaby, {{"baby", platform::Archiver::encode(sent)}},
               std::move(reply));
}

void YQBabyEditViewController::finishSave() {
  // Must be cleared before the evaluation, which would otherwise find a save still running and
  // leave the button off.
  saving_ = false;
  enableDoneButton();
}

void YQBabyEditViewController::finishAdd(const std::shared_ptr<YQBabyModel>& baby,
                                         const Text& needQstnaire, bool keepEdits) {
  finishSave();
  if (!baby || !baby->baby_id) {
    YQTool::showMessage("保存失败");
    return;
  }
  if (keepEdits) {
    // The form goes on as the added child's edit, holding what the user changed since.
    babyModel_ = babyModel_->copy();
    // Only the id is taken from the stored child; the other fields remain the user's. With
    // addBaby_ false the next tap sends them as an update. The form stays open and skips the
    // questionnaire check for now.
    babyModel_->baby_id = baby->baby_id;
    addBaby_ = false;
    setTitle("修改信息");
    setupButtonTitle();
    return;
  }
  babyModel_ = baby->copy();
  // The child exists now: a later tap saves this child instead of adding another.
  addBaby_ = false;
  setTitle("修改信息");
  setupButtonTitle();
  // A missing value becomes a text other than "0", so checkBabyForStageTest() treats it as a wish
  // for the questionnaire. Passing it on empty would make the child's age decide instead.
  checkBabyForStageTest(babyModel_, needQstnaire.value_or("(null)"));
}

void YQBabyEditViewController::finishUpdate(const std::shared_ptr<YQBabyModel>& baby) {
  finishSave();
  if (!baby || !baby->baby_id) {
    YQTool::showMessage("保存失败");
    return;
  }
  babyModel_ = baby;
  platform::NotificationCenter::defaultCenter().post(kInfoChangeNotification);
  std::weak_ptr<YQBabyEditViewController> weak = weakSelf();
  // The next step waits until the message is done. An update brings no word on the questionnaire,
  // so the empty value lets the age decide.
  YQTool::showMessage("编辑宝宝成功", [weak, baby] {
    if (auto form = weak.lock()) form->checkBabyForStageTest(baby, std::nullopt);
  });
}

// ---- Questionnaire

void YQBabyEditViewController::checkBabyForStageTest(const std::shared_ptr<YQBabyModel>& baby,
                                                     const Text& needQstnaire) {
  // "0" means no offer and any other text means an offer. With no text the age counts: 35 months
  // gives none, 36 does. Even then the stage must be "0"; otherwise the form simply pops.
  const bool offered = needQstnaire ? *needQstnaire != "0" : baby->monthForBirthday() > 35;
  if (offered && baby->stage == "0") {
    showStageOffer();
  } else {
    popSelf();
  }
}

void YQBabyEditViewController::showStageOffer() {
  auto alert =
      platform::AlertController::make("您已成功添加宝贝", "通过问卷确定适合宝宝的阅读阶段");
  auto self = strongSelf();  // the offer keeps the form until it is answered
  alert->addAction(
      platform::AlertAction::make("立即测试", platform::AlertActionStyle::Default,
                                  [self](platform::AlertAction&) { self->loadBabyQuestion(); }));
  present(alert, true);
}

void YQBabyEditViewController::loadBabyQuestion() {
  std::weak_ptr<YQBabyEditViewController> weak = weakSelf();
  // The button waits for the question too, so that no save runs beside it.
  saving_ = true;
  // Run with saving_ set, this turns the button off; finishSave() in the answer turns it back on
  // if the record is complete.
  enableDoneButton();
  api_->getSurveyWithBabyId(babyModel_->baby_id, [weak](std::shared_ptr<YQQuestionModel> question) {
    auto form = weak.lock();
    if (!form) return;
    form->finishSave();
    // The form stays open after this message, with its button working again.
    if (!question || !form->questionView()) {
      YQTool::showMessage("服务异常，请稍后尝试");
      return;
    }
    form->question_ = question;
    form->questionView()->setQuestion(question);
    form->showQuestionView();
  });
}

void YQBabyEditViewController::showQuestionView() {
  auto popup = questionView();
  if (!popup) return;
  std::weak_ptr<YQBabyEditViewController> weak = weakSelf();
  // Weak because the form owns the popup that keeps this callback.
  popup->setDidSelectedAnswer([weak](const std::string& key, const std::string& option) {
    if (auto form = weak.lock()) form->commitBabyQuestionWithAnswerKey(key, option);
  });
  popup->show();
}

void YQBabyEditViewController::commitBabyQuestionWithAnswerKey(const std::string& key,
                                                               const std::string& option) {
  std::weak_ptr<YQBabyEditViewController> weak = weakSelf();
  api_->commitSurveyWithBabyId(
      babyModel_->baby_id, key, option, [weak](std::shared_ptr<YQQuestionModel> answer) {
        auto form = weak.lock();
        if (!form) return;
        // On failure the popup is not dismissed here and the form stays open.
        if (!answer) {
          YQTool::showMessage("服务器忙，请稍后再试");
          return;
        }
        // "1" means the answer carries a further question, which goes into the same popup and
        // comes back through this method. Replies of "1", "1", "0" therefore show two more
        // questions and then the result.
        if (answer->need_qstnaire == "1") {
          form->question_ = answer->copy();
          form->questionView()->setQuestion(form->question_);
          form->showQuestionView();
          return;
        }
        form->questionView()->dismiss();
        // Listeners are told before the result is shown, so they hear of it even if the alert is
        // never confirmed.
        platform::NotificationCenter::defaultCenter().post(kInfoChangeNotification);
        auto alert = platform::AlertController::make("适合宝宝的学习阶段为",
                                                     answer->channel_name.value_or(""));
        alert->addAction(platform::AlertAction::make("确定", platform::AlertActionStyle::Cancel,
                                                     [weak](platform::AlertAction&) {
                                                       if (auto f = weak.lock()) f->popSelf();
                                                     }));
        form->present(alert, true);
      });
}

void YQBabyEditViewController::popSelf() {
  // Does nothing when the form is not inside a navigation controller.
  if (auto nav = navigationController()) nav->popViewController(true);
}
