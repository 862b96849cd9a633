#pragma once

#include <string>

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// The signed-in user's profile. Every field comes from the JSON key of its own name. The
// security-question fields are secrets: mapped, but never archived.
class YQUserModel : public records::RecordOf<YQUserModel> {
 public:
  records::Text user_id;
  records::Text user_name;
  records::Text email;
  records::Text question;
  records::Text answer;
  records::Text sex;
  records::Day birthday;
  records::Text alias;
  records::Text user_money;
  records::Text withdraw_money;
  records::Text frozen_money;
  records::Text pay_points;
  records::Text rank_points;
  records::Text address_id;
  records::Text reg_time;
  records::Text reg_from;
  records::Text last_login;
  records::Text last_login_from;
  records::Text last_time;
  records::Text last_ip;
  records::Text visit_count;
  records::Text user_rank;
  records::Text is_special;
  records::Text parent_id;
  records::Text flag;
  records::Text qq;
  records::Text msn;
  records::Text office_phone;
  records::Text home_phone;
  records::Text mobile_phone;
  records::Text is_validated;
  records::Text is_mobile_validated;
  records::Text credit_line;
  records::Text passwd_question;
  records::Text passwd_answer;
  records::Text mediaUID;
  records::Text mediaID;
  records::Text alipay_id;
  records::Text mobilecode;
  records::Text delaysend;
  records::Text delivery_time;
  records::Text notice;
  records::Text user_presell_time;
  records::Text from_zuitu;
  records::Text sign_last_time;
  records::Text sign_days;
  records::Text reg_type;
  records::Text avatar;
  records::Text avatar_thumb;
  records::Text province;
  records::Text city;
  records::JsonList role;
  records::Text promoter;
  records::Text is_columnist;
  records::Text signature;

  // The roles joined by "," for display; the empty text without roles.
  std::string roleDesc() const;

  static const records::RecordType& declaration();
};
