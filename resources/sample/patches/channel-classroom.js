// version 1
// Opens the channel classroom on the shown tab.
syw.openScreen("YQClassroomViewController");
