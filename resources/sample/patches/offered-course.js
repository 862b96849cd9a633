// version 1
// Opens the pages of the offered course 101 on the shown tab.
syw.openScreen("YQClassroomOfferCoursePageController", {
  course_id: "101",
  course_name: "第一课 Brown Bear, Brown Bear",
  introduce: "和孩子一起读《Brown Bear, Brown Bear》：先看短片，再磨耳朵听音频，最后读一读导读文章。每天十分钟，陪孩子把绘本读熟。",
  content_count: 4,
  completed_content_count: 0
});
