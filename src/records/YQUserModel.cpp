/*
 * Maps the signed-in user's profile from the service's JSON and joins the user's roles into one
 * text for display. The field table is built on the first call of declaration() and shared by
 * later ones. Only two fields name a conversion, `birthday` and `alias`; amounts, points and
 * counts are declared as text, so code that calculates with them has to parse them first.
 */
#include "records/YQUserModel.h"

#include "platform/base/Text.h"
#include "records/Conversions.h"

using namespace records;

const RecordType& YQUserModel::declaration() {
  // A brace list cannot have a method called on it, so the four security-question fields are
  // written as explicit Field objects to be marked with secret(). Turning one of them into a plain
  // entry would still map it, but would drop the mark that keeps it out of the archive. A new
  // field that must not be archived needs the same form.
  static const auto type = RecordType::declare<YQUserModel>(
      "YQUserModel", {
                         {"user_id", &YQUserModel::user_id},
                         {"user_name", &YQUserModel::user_name},
                         {"email", &YQUserModel::email},
                         Field("question", &YQUserModel::question).secret(),
                         Field("answer", &YQUserModel::answer).secret(),
                         {"sex", &YQUserModel::sex},
                         {"birthday", &YQUserModel::birthday, DayDate{}},
                         {"alias", &YQUserModel::alias, TextForm{}},
                         {"user_money", &YQUserModel::user_money},
                         {"withdraw_money", &YQUserModel::withdraw_money},
                         {"frozen_money", &YQUserModel::frozen_money},
                         {"pay_points", &YQUserModel::pay_points},
                         {"rank_points", &YQUserModel::rank_points},
                         {"address_id", &YQUserModel::address_id},
                         {"reg_time", &YQUserModel::reg_time},
                         {"reg_from", &YQUserModel::reg_from},
                         {"last_login", &YQUserModel::last_login},
                         {"last_login_from", &YQUserModel::last_login_from},
                         {"last_time", &YQUserModel::last_time},
                         {"last_ip", &YQUserModel::last_ip},
                         {"visit_count", &YQUserModel::visit_count},
                         {"user_rank", &YQUserModel::user_rank},
                         {"is_special", &YQUserModel::is_special},
                         {"parent_id", &YQUserModel::parent_id},
                         {"flag", &YQUserModel::flag},
                         {"qq", &YQUserModel::qq},
                         {"msn", &YQUserModel::msn},
                         {"office_phone", &YQUserModel::office_phone},
                         {"home_phone", &YQUserModel::home_phone},
                         {"mobile_phone", &YQUserModel::mobile_phone},
                         {"is_validated", &YQUserModel::is_validated},
                         {"is_mobile_validated", &YQUserModel::is_mobile_validated},
                         {"credit_line", &YQUserModel::credit_line},
                         Field("passwd_question", &YQUserModel::passwd_question).secret(),
                         Field("passwd_answer", &YQUserModel::passwd_answer).secret(),
                         {"mediaUID", &YQUserModel::mediaUID},
                         {"mediaID", &YQUserModel::mediaID},
                         {"alipay_id", &YQUserModel::alipay_id},
                         {"mobilecode", &YQUserModel::mobilecode},
                         {"delaysend", &YQUserModel::delaysend},
                         {"delivery_time", &YQUserModel::delivery_time},
                         {"notice", &YQUserModel::notice},
                         {"user_presell_time", &YQUserModel::user_presell_time},
                         {"from_zuitu", &YQUserModel::from_zuitu},
                         {"sign_last_time", &YQUserModel::sign_last_time},
                         {"sign_days", &YQUserModel::sign_days},
                         {"reg_type", &YQUserModel::reg_type},
                         {"avatar", &YQUserModel::avatar},
                         {"avatar_thumb", &YQUserModel::avatar_thumb},
                         {"province", &YQUserModel::province},
                         {"city", &YQUserModel::city},
                         {"role", &YQUserModel::role},
                         {"promoter", &YQUserModel::promoter},
                         {"is_columnist", &YQUserModel::is_columnist},
                         {"signature", &YQUserModel::signature},
                     });
  return type;
}

// Roles are kept as raw JSON values, not as texts, so each one is first turned into text by
// describe(). The order of the list is kept and repeated roles appear repeatedly.
std::string YQUserModel::roleDesc() const {
  std::string desc;
  // Each role is followed by a comma, the last one included: roles described as "a" and "b" give
  // "a,b,".
  for (const auto& item : role) desc += platform::Text::describe(item) + ",";
  // Drops the comma left at the end, so "a,b," becomes "a,b". Without roles the text is still
  // empty, and the size test keeps pop_back(), which is undefined on an empty string, from
  // running.
  if (desc.size() >= 2) desc.pop_back();
  return desc;
}
