// version 1
// Never ends: the application stops it at its time limit and withdraws it.
syw.log("endless: running");
while (true) {}
