// version 1
// One regular expression that backtracks for seconds inside a single call: the application
// stops its worker at the time limit of 2 s, and withdraws the script as it withdraws one that
// never ends.
syw.log("regexp: running");
var t0 = Date.now();
/(a|aa)*c/.test("a".repeat(33));
syw.log("regexp: done after " + (Date.now() - t0) + " ms");
