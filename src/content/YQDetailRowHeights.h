#pragma once

#include <memory>
#include <optional>
#include <string>

#include "records/YQCommentModel.h"
#include "records/YQContentDetailModel.h"

// Heights of the detail rows whose height follows from their content: each screen class
// keeps, for the life of the process, one sizing row per kind, filled as the shown row is and
// measured as its content's compressed height plus 1.
class YQDetailRowHeights {
 public:
  YQDetailRowHeights() = delete;

  static double title(const std::string& screenClass,
                      const std::shared_ptr<YQContentDetailModel>& model);
  // The sizing row gets two blanks for a record without text.
  static double text(const std::string& screenClass, const std::optional<std::string>& content);
  static double pictures(const std::string& screenClass,
                         const std::shared_ptr<YQContentDetailModel>& model);
  static double likes(const std::string& screenClass,
                      const std::shared_ptr<YQContentDetailModel>& model);
  static double comment(const std::string& screenClass,
                        const std::shared_ptr<YQCommentModel>& comment);
};
