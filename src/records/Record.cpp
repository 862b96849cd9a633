/*
 * Forwards a record's operations to the RecordType its virtual recordType returns, so a call
 * through Record still covers a derived class's fields; decodeFields alone changes the record.
 */
#include "records/Record.h"

#include "records/RecordType.h"

namespace records {

bool Record::isEqual(const Record& other) const { return recordType().equal(*this, other); }

std::size_t Record::hash() const { return recordType().hash(*this); }

std::string Record::description() const { return recordType().describe(*this); }

std::string Record::archiveClassName() const { return recordType().name(); }

nlohmann::json Record::encodeFields() const { return recordType().archived(*this); }

void Record::decodeFields(const nlohmann::json& fields) { recordType().restore(*this, fields); }

}  // namespace records
