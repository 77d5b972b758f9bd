// The engine library is assembled from its modules' archives; see CMakeLists.txt.
