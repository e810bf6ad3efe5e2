-- The sample project's attribute table: the features of the theme table
-- keep a row each, with its map, the file's head, the general attributes
-- (heights among them) and the end nodes of lines.
create table objekt (mslink integer primary key, mapid integer, hodeid integer, attribid integer,
                     kp1 integer, kp2 integer);
insert into ugtable_cat (tablename, entitynum) values ('objekt', 10);
update feature set tablename = 'objekt' where fcode not like 'UDEF%';
