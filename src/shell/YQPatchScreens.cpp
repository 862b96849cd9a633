#include "shell/YQPatchScreens.h"

#include "classroom/YQClassroomOfferCoursePageController.h"
#include "classroom/YQClassroomViewController.h"
#include "platform/services/PatchScriptEngine.h"
#include "platform/ui/NavigationController.h"
#include "records/YQOfferCourseModel.h"
#include "shell/YQMainViewController.h"

void YQPatchScreens::registerScreens() {
  auto& engine = platform::PatchScriptEngine::shared();
  engine.registerScreen(kClassroomHome, [] {
    YQMainViewController::whenShown([](YQMainViewController& main) { main.showClassroomHome(); });
  });
  engine.registerScreen(kChannelClassroom, [] {
    YQMainViewController::whenShown([](YQMainViewController& main) {
      auto screen = std::make_shared<YQClassroomViewController>();
      main.pushOnSelectedTab(screen);
      if (auto nav = screen->navigationController()) nav->setNavigationBarHidden(false, true);
    });
  });
  engine.registerCheckingScreen(kOfferCourse, [](const nlohmann::json& value) {
    auto course = value.is_object() ? YQOfferCourseModel::fromJSON(value) : nullptr;
    if (!course) return std::function<void()>();
    return std::function<void()>([course] {
      YQMainViewController::whenShown([course](YQMainViewController& main) {
        // No background picture: the pages show the blur alone.
        main.pushOnSelectedTab(std::make_shared<YQClassroomOfferCoursePageController>(course));
      });
    });
  });
}
