# plotter
format = ps
file_extension = .plt
output_name = "d:\\plott\\a.ps"
system_printer_name = kontor
