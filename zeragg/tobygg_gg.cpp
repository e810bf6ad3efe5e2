// The GIS build's side of the names that shared code calls in both builds
// and whose GIS bodies are still to come (area matching); the database
// module holds the attribute readers and ggeksport.cpp the export's.  They
// are this library's own (not exported), so shared code here never reaches
// the CAD build's copies.
extern "C" {

// ---- bodies that give 0 ---------------------------------------------------------
int AllElemPointsInAreaPoints(...) { return 0; }

} // extern "C"
