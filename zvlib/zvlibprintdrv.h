/* The output drivers of printing: PostScript (with encapsulated PostScript
   included), HP-GL for pen plotters, PCL 5 with HP-GL/2, and a plain ASCII
   page of texts in rows and columns.  Each takes page millimetres with the
   origin at the lower left of the paper and keeps one open file for the
   whole process.  Open functions return 1 when the file was opened for
   writing, else 0 after a line on the host's text window.  Close functions
   return 0 when the whole file was written and closed (and when nothing
   was open), else ZVLIB_FAILURE with errno saying why.  Every other
   entry does nothing while its driver has no open file.  Lines end in LF. */
#ifndef ZVLIB_PRINTDRV_H
#define ZVLIB_PRINTDRV_H

#include "mdlhost.h"
#include "zvlib_common.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Millimetres to PostScript points (72 / 25.4). */
#define ZVLIB_PS_POINTS_PER_MM 2.834645651435303

/* --- PostScript -------------------------------------------------------------
   Coordinates, widths, radii and text sizes are written in points "%.2f";
   angles in degrees.  Points are (x, y, z); z is not used.  A grey of 0 to
   1 fills (0 black) and sets the grey back to 0 after; any other strokes. */
ZVLIB_API int zvlibPs_fopen(const char *path);
ZVLIB_API void zvlibPs_drawLine(double x1, double y1, double x2, double y2, double width);
ZVLIB_API void zvlibPs_drawPolyline(const DPoint3d *points, int count, double width, void *fill, double grey);
/* dash: the numbers of a dash array without brackets ("" solid). */
ZVLIB_API void zvlibPs_drawPolylineExtended(const DPoint3d *points, int count, double width, const char *dash,
                                            void *fill, double grey);
/* alignment 0 centre, 1 right, 2 left; others write nothing.  The string
   is ISO 8859-1; '\', '(' and ')' are escaped. */
ZVLIB_API void zvlibPs_drawText(double x, double y, const char *string, double size, double angle, int alignment);
ZVLIB_API void zvlibPs_drawArc(double x, double y, double radius, double startAngle, double endAngle, double width);
ZVLIB_API void zvlibPs_fillCirc(double x, double y, double radius, double startAngle, double endAngle, double grey);
/* Copies the whole file between save and restore, placed by x and y
   (millimetres), the scales and the angle.  1, or 0 with "zvpslib: unable
   to load %s.\n" when it cannot be read (nothing is written then). */
/* The paper (millimetres) the files opened after this declare: a DSC
   header with its bounding box and medium, and the page size asked of the
   printer after the prolog.  0, or a size no paper has, declares none. */
ZVLIB_API void zvlibPs_setPaperSize(double width, double height);
ZVLIB_API int zvlibPs_includeEPSFile(const char *path, double xScale, double yScale, double angle, double x,
                                     double y);
ZVLIB_API void zvlibPs_newPage(void);
ZVLIB_API int zvlibPs_fclose(void);

/* --- HP-GL ------------------------------------------------------------------
   (x, y) mm becomes trunc((x - 10) * 38.46...), trunc((y - 1) * 38.46...). */
ZVLIB_API int zvlibHpgl_fopen(const char *path);
ZVLIB_API void zvlibHpgl_drawPolyline(const DPoint3d *points, int count, double width, void *fill, double grey);
/* The Norwegian letters go out as the 7-bit national characters; the
   caller's string stays as it is. */
ZVLIB_API void zvlibHpgl_drawText(double x, double y, const char *string, double size, double angle, int alignment);
ZVLIB_API void zvlibHpgl_newPage(void);
ZVLIB_API int zvlibHpgl_fclose(void);
ZVLIB_API void zvlibHpgl_drawArc(double x, double y, double radius, double startAngle, double endAngle, double width);
ZVLIB_API void zvlibHpgl_drawLine(double x1, double y1, double x2, double y2, double width);
ZVLIB_API void zvlibHpgl_fillCirc(double x, double y, double radius, double startAngle, double endAngle, double grey);

/* --- PCL 5 with HP-GL/2 -----------------------------------------------------
   (x, y) mm becomes trunc(40 x) - 240, trunc(40 y).  Paper codes 10 and 12
   print landscape, every other code portrait, always on A4. */
ZVLIB_API int zvlibPcl_fopen(const char *path, int paperCode);
ZVLIB_API void zvlibPcl_drawPolyline(const DPoint3d *points, int count, double width, double grey);
ZVLIB_API void zvlibPcl_drawPolylineExtended(const DPoint3d *points, int count, double width, int lineType,
                                             double patternLength, double grey);
ZVLIB_API void zvlibPcl_drawText(double x, double y, const char *string, double size, double angle, int alignment);
ZVLIB_API void zvlibPcl_newPage(void);
ZVLIB_API int zvlibPcl_fclose(void);
ZVLIB_API void zvlibPcl_drawArc(double x, double y, double radius, double startAngle, double endAngle, double width);
ZVLIB_API void zvlibPcl_drawLine(double x1, double y1, double x2, double y2, double width);
ZVLIB_API void zvlibPcl_fillCirc(double x, double y, double radius, double startAngle, double endAngle, double grey);

/* --- ASCII page -------------------------------------------------------------
   Texts are kept and written at close: rows from the top, columns of 1.2
   mm from the leftmost text. */
ZVLIB_API int zvlibAscii_fopen(const char *path);
/* corners: the text's box, lower left first.  Texts turned by more than 1
   degree either way are dropped. */
ZVLIB_API void zvlibAscii_drawText(const DPoint3d corners[4], const char *string, double size, int font,
                                   int justification, double angle, int alignment);
ZVLIB_API void zvlibAscii_newPage(void);
ZVLIB_API int zvlibAscii_fclose(void);

#ifdef __cplusplus
}
#endif

#endif
