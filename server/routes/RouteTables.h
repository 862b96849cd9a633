#pragma once

#include <vector>

#include "server/Route.h"

namespace sywservice {

// The rows of each area of the service. A new operation is one more row in its area's table.
std::vector<Route> accountRoutes();    // sign-in, registration, SMS codes, profile
std::vector<Route> babyRoutes();       // children and the reading-stage questionnaire
std::vector<Route> classroomRoutes();  // course map, courses, sections, progress, channels
std::vector<Route> contentRoutes();    // contents, comments, likes, favourites, publishing
std::vector<Route> communityRoutes();  // feeds, columnists, follows, messages, unread counts
std::vector<Route> bookRoutes();       // bookshelf, scans, books
std::vector<Route> commonRoutes();     // versions, patches, sharing, addresses, logs, uploads
std::vector<Route> storageRoutes();    // object-storage settings and temporary credentials

}  // namespace sywservice
