// version 1
// Opens the classroom home as the first tab's root.
syw.openScreen("YQClassroomMainViewController");
