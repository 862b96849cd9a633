/*
 * Carries out what follows an accepted sign-in, driven by a table: each way of signing in has a
 * row that lists its steps in order, and run walks that row. Every row saves the token and then
 * the user id first, so later steps, and whoever they notify, find both stored. A reply counts
 * only if it holds both values; otherwise run does nothing.
 */
#include "account/YQSignInSuccess.h"

#include "foundation/YQGlobalConfig.h"
#include "foundation/YQScreenMakers.h"
#include "foundation/YQTool.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Text.h"
#include "platform/base/UserDefaults.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/ViewController.h"
#include "service/YQAccessToken.h"
#include "service/YQAccountOutbox.h"

using nlohmann::json;
using Step = YQSignInSuccess::Step;

namespace {
// Accepts a number as well as a string, so a numeric user_id works like a quoted one. A missing
// key, an empty string, null or a boolean gives nothing.
std::optional<std::string> nonEmptyText(const json& reply, const char* key) {
  if (!reply.is_object() || !reply.contains(key)) return std::nullopt;
  const auto& value = reply.at(key);
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (YQTool::isEmptyString(text)) return std::nullopt;
    return text;
  }
  if (value.is_number()) return platform::Text::describe(value);
  return std::nullopt;
}
}  // namespace

// clang-format off
const YQSignInSuccess::Variant& YQSignInSuccess::passwordSignIn() {
  // The notification goes out before the root swap, so its observers run while the old root is
  // still in place. This is the only row that remembers the user name.
  static const Variant row{"password sign-in",
      {Step::SaveToken, Step::SaveUserId, Step::StatisticsSignIn, Step::PostNotification, Step::RememberUserName, Step::RootSwap},
      "syw-ios", false};
  return row;
}

// Follows the password order without RememberUserName, so a name saved earlier stays as it is.
const YQSignInSuccess::Variant& YQSignInSuccess::activation() {
  static const Variant row{"activation",
      {Step::SaveToken, Step::SaveUserId, Step::StatisticsSignIn, Step::PostNotification, Step::RootSwap},
      "syw-ios", false};
  return row;
}

// Swaps the root before posting, so screens built by the swap can already observe the
// notification, which carries the reply. With no statistics step, it needs no provider.
const YQSignInSuccess::Variant& YQSignInSuccess::registration() {
  static const Variant row{"registration",
      {Step::SaveToken, Step::SaveUserId, Step::RootSwap, Step::PostNotification},
      std::nullopt, true};
  return row;
}

// The placeholder takes the context's outsideType: "qq" would give "syw-ios-qq". As in
// registration, the swap comes before the notification.
const YQSignInSuccess::Variant& YQSignInSuccess::outsideBound() {
  static const Variant row{"outside account already bound",
      {Step::SaveToken, Step::SaveUserId, Step::RootSwap, Step::StatisticsSignIn, Step::PostNotification},
      "syw-ios-%@", true};
  return row;
}

// Neither statistics nor a notification here: a screen that relies on the sign-in notification
// hears nothing from this row or the next.
const YQSignInSuccess::Variant& YQSignInSuccess::outsideBindExisting() {
  static const Variant row{"outside account bound to an existing account",
      {Step::SaveToken, Step::SaveUserId, Step::RootSwap}, std::nullopt, false};
  return row;
}

const YQSignInSuccess::Variant& YQSignInSuccess::outsideNewAccount() {
  static const Variant row{"new account for an outside account",
      {Step::SaveToken, Step::SaveUserId, Step::RootSwap}, std::nullopt, false};
  return row;
}
// clang-format on

bool YQSignInSuccess::isAccepted(const json& reply) {
  return userId(reply).has_value() && nonEmptyText(reply, "token").has_value();
}

std::optional<std::string> YQSignInSuccess::userId(const json& reply) {
  return nonEmptyText(reply, "user_id");
}

void YQSignInSuccess::run(const Variant& variant, const json& reply, const Context& context) {
  // Besides refusing incomplete replies, this guarantees that id has a value when the statistics
  // step dereferences it.
  if (!isAccepted(reply)) return;
  const auto id = userId(reply);
  for (Step step : variant.steps) {
    switch (step) {
      case Step::SaveToken:
        YQAccessToken::manager().save(nonEmptyText(reply, "token"));
        break;
      case Step::SaveUserId:
        YQGlobalConfig::saveUserId(id);
        break;
      case Step::StatisticsSignIn:
        if (variant.statisticsProvider) {
          const auto provider = platform::Text::format(*variant.statisticsProvider,
                                                       {context.outsideType.value_or("")});
          platform::StatisticsClient::shared().profileSignIn(*id, provider);
        }
        break;
      case Step::PostNotification:
        // Rows with replyAsUserInfo false post a null payload, so observers must not count on
        // finding the reply.
        platform::NotificationCenter::defaultCenter().post(
            YQGlobalConfig::kSignInNotification, variant.replyAsUserInfo ? reply : json(nullptr));
        break;
      case Step::RememberUserName:
        saveUserName(context.userName);
        break;
      case Step::RootSwap:
        // A rootSwap from the caller takes the place of the default. Without one, the main screen
        // is built here, and if the maker returns none the root stays unchanged.
        if (context.rootSwap) {
          context.rootSwap();
        } else if (auto main = YQScreenMakers::makeMainScreen()) {
          YQTool::changeRootViewController(main);
        }
        break;
    }
  }
  // Only now is the account's token the one calls carry: its unsettled sends are looked for
  // again, whichever way it signed in and whatever screen observes the sign-in.
  YQAccountOutbox::signedIn();
}

std::optional<std::string> YQSignInSuccess::localUserName() {
  return platform::UserDefaults::standard().stringForKey(kLocalUserNameKey);
}

void YQSignInSuccess::saveUserName(const std::optional<std::string>& userName) {
  // A missing name keeps the one stored before; an empty string, by contrast, is written over it.
  if (!userName) return;
  auto& defaults = platform::UserDefaults::standard();
  defaults.setString(kLocalUserNameKey, *userName);
  defaults.synchronize();
}
