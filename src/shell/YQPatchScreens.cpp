#include "shell/YQPatchScreens.h"

#include "classroom/YQClassroomViewController.h"
#include "platform/services/PatchScriptEngine.h"
#include "platform/ui/NavigationController.h"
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
}
