-- The role VELIX6 on the pharmacy database: exactly the rights the program's
-- commands use, nothing more. Run by the server's administrator, once per
-- pharmacy database (again after an update of the program; it is safe to
-- run twice):
--
--   isql-fb -user SYSDBA -password <senha> -i grants.sql <servidor>:<pasta>/dados/korvante.bd
--
-- The account itself lives in the server's security database; create it once,
-- as SYSDBA, in any database of the server, and grant it the role here and in
-- each station's interface database (grants-interface.sql):
--
--   CREATE USER velixop PASSWORD '<senha>';
--   GRANT VELIX6 TO USER velixop;
--
-- The program names the role when it connects (papel = VELIX6 in its
-- credentials file velix6.conf, or VELIX6_ROLE): Firebird 3 gives an account
-- the rights of a role only when the connection asks for it.
--
-- What each right is for:
--   SELECT on the family's tables   login (USUARIOS), workstation (ESTACOES),
--                                   laboratory (TABLAB), registration data and
--                                   the book's heading (DADOSGER), the month's
--                                   orders, formulas and component lines
--                                   (PEDIDOS, PEDIFORM, COMPEDID), components
--                                   and DCB names (COMPONEN, DCB), the book
--                                   (VELIX6)
--   INSERT, DELETE on VELIX6        the book's rows, rebuilt by the preparation
--                                   and the capsule correction
--   UPDATE PEDIFORM                 the prescribed capsule count written back
--     (QDE_CAPS_PRESCRITA)          when it is missing
--   UPDATE DCB (DESCRICAO)          "Formatar Descrição do DCB"
--   UPDATE DADOSGER (the columns    "Dados Cadastrais"; the preparation's lock
--     of the registration panel)    on the pharmacy's DADOSGER row
--                                   (SELECT ... WITH LOCK) needs it too
--   INSERT on DADOSGER              "Dados Cadastrais" of a pharmacy that has
--                                   no row yet
-- Nothing else: no other table is written, PEDIDOS never.

SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$ROLES WHERE RDB$ROLE_NAME = 'VELIX6')) THEN
    EXECUTE STATEMENT 'CREATE ROLE VELIX6';
END^
SET TERM ; ^
COMMIT;

-- A second run starts from nothing, so that a right taken out of this script
-- is taken from the role too.
REVOKE ALL ON ALL FROM ROLE VELIX6;
COMMIT;

GRANT SELECT ON USUARIOS TO ROLE VELIX6;
GRANT SELECT ON ESTACOES TO ROLE VELIX6;
GRANT SELECT ON TABLAB TO ROLE VELIX6;
GRANT SELECT ON PEDIDOS TO ROLE VELIX6;
GRANT SELECT ON PEDIFORM TO ROLE VELIX6;
GRANT SELECT ON COMPEDID TO ROLE VELIX6;
GRANT SELECT ON COMPONEN TO ROLE VELIX6;
GRANT SELECT ON DCB TO ROLE VELIX6;
GRANT SELECT ON DADOSGER TO ROLE VELIX6;
GRANT SELECT, INSERT, DELETE ON VELIX6 TO ROLE VELIX6;
GRANT UPDATE (QDE_CAPS_PRESCRITA) ON PEDIFORM TO ROLE VELIX6;
GRANT UPDATE (DESCRICAO) ON DCB TO ROLE VELIX6;
GRANT UPDATE (SECRETARIA_SAUDE, AUTORIDADE_SANITARIA, FIRMA, ENDERECO, NLICENCA_FUNC, FARMACEUTICO, CRF_Q,
              MES, EXERCICIO, CGC) ON DADOSGER TO ROLE VELIX6;
GRANT INSERT ON DADOSGER TO ROLE VELIX6;
COMMIT;

-- The books handed in (VELIX6_ENTREGA, created by entrega.sql, which runs
-- before this script): the program adds a registered book and reads them
-- back; it never changes or removes one, so the role gets no UPDATE and no
-- DELETE on it. On a database without the table (entrega.sql not run yet)
-- nothing is granted here and the program says the set-up must run again.
--   SELECT, INSERT on VELIX6_ENTREGA      "Registrar entrega do livro",
--                                          "Livros entregues"
--   USAGE on GEN_VELIX6_ENTREGA           the registered book's number
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VELIX6_ENTREGA')) THEN
    EXECUTE STATEMENT 'GRANT SELECT, INSERT ON VELIX6_ENTREGA TO ROLE VELIX6';
  IF (EXISTS (SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_VELIX6_ENTREGA')) THEN
    EXECUTE STATEMENT 'GRANT USAGE ON SEQUENCE GEN_VELIX6_ENTREGA TO ROLE VELIX6';
END^
SET TERM ; ^
COMMIT;
