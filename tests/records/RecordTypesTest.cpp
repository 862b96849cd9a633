/*
 * Runs the same checks on every listed record type, each with its full example answer. A test maps
 * the fixture, then archives, copies, compares or lists the record and walks through the fields of
 * the type's declaration, so a new field is covered as soon as it is declared. The fixture is
 * found by the declared name of the type, which therefore has to match the key in the example
 * file.
 */
#include <gtest/gtest.h>

#include "RecordFixtures.h"
#include "platform/testing/TestHome.h"
#include "records/YQAvatarModel.h"
#include "records/YQBabyModel.h"
#include "records/YQBookCommentModel.h"
#include "records/YQChannelModel.h"
#include "records/YQCommentModel.h"
#include "records/YQContentDetailModel.h"
#include "records/YQContentImageModel.h"
#include "records/YQContentModel.h"
#include "records/YQCourseAttachmentModel.h"
#include "records/YQCourseMissionModel.h"
#include "records/YQCourseResourceModel.h"
#include "records/YQCourseSectionModel.h"
#include "records/YQOfferCourseModel.h"
#include "records/YQOptionModel.h"
#include "records/YQQuestionModel.h"
#include "records/YQUserArticleModel.h"
#include "records/YQUserModel.h"
#include "records/YQVersionModel.h"

using nlohmann::json;

// What every record type does with its full example answer.
template <class T>
class RecordTypesTest : public ::testing::Test {
 protected:
  std::shared_ptr<T> mapFixture() {
    std::string error;
    auto record = T::fromJSON(recordFixture(T::declaration().name()), &error);
    // Only reports the failure, because a function that returns a value cannot use ASSERT; the
    // tests check the pointer before they use it.
    EXPECT_TRUE(record) << error;
    return record;
  }
  platform::testing::TestHome home;
};

using AllRecordTypes =
    ::testing::Types<YQUserModel, YQBabyModel, YQAvatarModel, YQContentModel, YQContentImageModel,
                     YQContentDetailModel, YQUserArticleModel, YQCommentModel, YQChannelModel,
                     YQOfferCourseModel, YQCourseSectionModel, YQCourseResourceModel,
                     YQCourseMissionModel, YQCourseAttachmentModel, YQQuestionModel, YQOptionModel,
                     YQBookCommentModel, YQVersionModel>;
// A type added to the list also needs its example in the fixture file, or recordFixture throws and
// its tests fail.
TYPED_TEST_SUITE(RecordTypesTest, AllRecordTypes);

TYPED_TEST(RecordTypesTest, FixtureFillsEveryMappedField) {
  auto record = this->mapFixture();
  ASSERT_TRUE(record);
  for (const auto& field : TypeParam::declaration().fields()) {
    // Fields that are not read from JSON cannot be filled by an example, so they are left out.
    if (field.isMapped()) {
      EXPECT_TRUE(field.hasValue(*record)) << field.name();
    }
  }
}

TYPED_TEST(RecordTypesTest, ArchiveRestoresAnEqualRecord) {
  auto record = this->mapFixture();
  ASSERT_TRUE(record);
  auto back = TypeParam::fromArchive(record->archivedData());
  ASSERT_TRUE(back);
  EXPECT_EQ(&back->recordType(), &TypeParam::declaration());
  EXPECT_TRUE(back->isEqual(*record));
  EXPECT_TRUE(record->isEqual(*back));
  EXPECT_EQ(back->hash(), record->hash());
  // Equality of the records is not enough here, since a type may compare only some of its fields,
  // as the child record does with id and name. Secret fields are skipped because the archive does
  // not hold them.
  for (const auto& field : TypeParam::declaration().fields()) {
    if (!field.isSecret()) {
      EXPECT_TRUE(field.equal(*back, *record)) << field.name();
    }
  }
  auto list = TypeParam::listFromArchive(TypeParam::archivedData({record, back}));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[1]->isEqual(*record));
}

TYPED_TEST(RecordTypesTest, CopyAndEquality) {
  auto record = this->mapFixture();
  ASSERT_TRUE(record);
  auto copy = record->copy();
  EXPECT_NE(copy.get(), record.get());
  EXPECT_TRUE(copy->isEqual(*record));
  EXPECT_EQ(copy->hash(), record->hash());
  EXPECT_TRUE(record->isEqual(*record));
  // The comparison is meant to be with a record of another type, which an option would not be for
  // YQOptionModel itself.
  if constexpr (!std::is_same_v<TypeParam, YQOptionModel>) {
    EXPECT_FALSE(record->isEqual(YQOptionModel()));
  }
  EXPECT_FALSE(TypeParam::declaration().name().empty());
  EXPECT_NE(record->description().find(TypeParam::declaration().name()), std::string::npos);
}

TYPED_TEST(RecordTypesTest, ListsAreAllOrNothing) {
  const json item = recordFixture(TypeParam::declaration().name());
  auto list = TypeParam::listFromJSON(json::array({item, item, item}));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->size(), 3u);
  // The two valid items around the text do not save the list, and a lone object in the next check
  // is not taken as a list of one.
  EXPECT_FALSE(TypeParam::listFromJSON(json::array({item, "not an object", item})));
  EXPECT_FALSE(TypeParam::listFromJSON(item));
}
