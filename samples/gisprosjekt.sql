-- The sample project's attribute table: the features of the theme table
-- keep a row each, with its map, the file's head, the general attributes
-- (heights among them) and the end nodes of lines; and two columns the
-- editing tool (Zera) fills: the object's condition, a key into the
-- lookup table tilstand (shown by its name), and a remark.
create table objekt (mslink integer primary key, mapid integer, hodeid integer, attribid integer,
                     kp1 integer, kp2 integer, tilstandid integer, merknad varchar(60));
insert into ugtable_cat (tablename, entitynum) values ('objekt', 10);
update feature set tablename = 'objekt' where fcode not like 'UDEF%';
create table tilstand (mslink integer primary key, id integer, navn varchar(20));
insert into tilstand (mslink, id, navn) values (1, 1, 'God');
insert into tilstand (mslink, id, navn) values (2, 2, 'Middels');
insert into tilstand (mslink, id, navn) values (3, 3, 'Svak');
insert into ugtable_cat (tablename, entitynum) values ('tilstand', 11);
insert into ugjoin_cat (table0, index0, table1, index1, value1) values ('OBJEKT', 'TILSTANDID', 'tilstand', 'id', 'navn');
-- Their ZERA names: ..TILSTAND and ..MERKNAD.
insert into zera_gg (kolonne, zera_navn, posisjon, aapen_liste, tekst) values ('tilstandid', 'TILSTAND', 0, 0, 'Tilstand');
insert into zera_gg (kolonne, zera_navn, posisjon, aapen_liste, tekst) values ('merknad', 'MERKNAD', 0, 0, 'Merknad');
