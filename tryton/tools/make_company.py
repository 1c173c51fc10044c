#!/usr/bin/python3
"""Fills a Tryton database that has the stocksplit module with a company, its warehouse and a catalogue of stock
records in the layout stocksplit-data exports (STOCK_CODE, DESCRIPTION, CUSTOM_1..3, QTY_IN_STOCK, QTY_ALLOCATED,
QTY_REORDER_LEVEL, LAST_PURCHASE_PRICE, ITEM_TYPE, INACTIVE), and adds users.

    make_company.py --config CONF --database NAME --catalogue FILE.csv [--company NAME] [--users FILE.json]

The users file is a JSON list of {"login", "password", "stock"}: "stock" false leaves the user out of the Stock
group (products may be read, no stock posted). Run it with the PYTHONPATH that lets trytond find the module."""
import argparse
import csv
import json
import sys
from decimal import Decimal

ITEM_TYPES = {'STOCK': 'goods', 'NON-STOCK': 'assets', 'SERVICE': 'service'}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--config', required=True)
    parser.add_argument('--database', required=True)
    parser.add_argument('--catalogue', required=True)
    parser.add_argument('--company', default='Demo Company Ltd')
    parser.add_argument('--users')
    args = parser.parse_args()

    from trytond.config import config
    config.update_etc(args.config)
    from trytond.pool import Pool
    from trytond.transaction import Transaction

    Pool.start()
    pool = Pool(args.database)
    pool.init()

    with open(args.catalogue, newline='', encoding='utf-8') as fp:
        rows = list(csv.DictReader(fp))
    users = []
    if args.users:
        with open(args.users, encoding='utf-8') as fp:
            users = json.load(fp)

    with Transaction().start(args.database, 0, context={}) as transaction:
        company = make_company(pool, args.company)
        admin = pool.get('res.user').search([('login', '=', 'admin')])
        pool.get('res.user').write(admin, {'companies': [('add', [company.id])], 'company': company.id})
        with transaction.set_context(company=company.id, active_test=False):
            add_catalogue(pool, company, rows)
            add_users(pool, company, users)
        transaction.commit()
    return 0


def make_company(pool, name):
    Currency = pool.get('currency.currency')
    Party = pool.get('party.party')
    Company = pool.get('company.company')
    currency, = Currency.create([{'name': 'Pound Sterling', 'code': 'GBP', 'symbol': '£', 'rounding': Decimal('0.01'),
                                  'digits': 2}])
    party, = Party.create([{'name': name, 'addresses': [('create', [{}])]}])
    company, = Company.create([{'party': party.id, 'currency': currency.id}])
    return company


def add_catalogue(pool, company, rows):
    from trytond.transaction import Transaction
    Template = pool.get('product.template')
    Uom = pool.get('product.uom')
    Location = pool.get('stock.location')
    Move = pool.get('stock.move')
    OrderPoint = pool.get('stock.order_point')
    Date = pool.get('ir.date')
    unit, = Uom.search([('name', '=', 'Unit')])
    warehouse, = Location.search([('type', '=', 'warehouse')], order=[('id', 'ASC')], limit=1)
    lost_found, = Location.search([('type', '=', 'lost_found')], order=[('id', 'ASC')], limit=1)
    customer, = Location.search([('type', '=', 'customer')], order=[('id', 'ASC')], limit=1)
    storage = warehouse.storage_location
    if not warehouse.lost_found_location:
        warehouse.lost_found_location = lost_found
        warehouse.save()
    today = Date.today()

    templates = Template.create([{
                'name': row['DESCRIPTION'] or row['STOCK_CODE'],
                'code': row['STOCK_CODE'],
                'type': ITEM_TYPES[row['ITEM_TYPE']],
                'default_uom': unit.id,
                'list_price': Decimal('0'),
                # Order points (the re-order levels) are kept for products that are bought.
                'purchasable': row['ITEM_TYPE'] != 'SERVICE',
                'purchase_uom': unit.id,
                'stocksplit_custom_1': row['CUSTOM_1'],
                'stocksplit_custom_2': row['CUSTOM_2'],
                'stocksplit_custom_3': row['CUSTOM_3'],
                'products': [('create', [{
                                'cost_price': Decimal(row['LAST_PURCHASE_PRICE']),
                                'active': row['INACTIVE'] != 'Y'}])],
                } for row in rows])
    done, planned, points = [], [], []
    for row, template in zip(rows, templates):
        product, = template.products
        if template.type == 'service':
            continue
        quantity = float(row['QTY_IN_STOCK'])
        if quantity:
            done.append(move(product, unit, company, abs(quantity), lost_found if quantity > 0 else storage,
                             storage if quantity > 0 else lost_found, today))
        allocated = float(row['QTY_ALLOCATED'])
        if allocated > 0:
            planned.append(move(product, unit, company, allocated, storage, customer, today))
        level = float(row['QTY_REORDER_LEVEL'])
        if level > 0:
            points.append({'product': product.id, 'type': 'purchase', 'warehouse_location': warehouse.id,
                           'min_quantity': level, 'target_quantity': level, 'company': company.id})
    with Transaction().set_context(_skip_warnings=True):
        Move.do(Move.create(done))
        Move.create(planned)
    OrderPoint.create(points)


def move(product, unit, company, quantity, from_location, to_location, date):
    return {'product': product.id, 'uom': unit.id, 'quantity': quantity, 'from_location': from_location.id,
            'to_location': to_location.id, 'planned_date': date, 'effective_date': date, 'company': company.id,
            'currency': company.currency.id, 'unit_price': product.cost_price or Decimal('0')}


def add_users(pool, company, users):
    User = pool.get('res.user')
    Group = pool.get('res.group')
    ModelData = pool.get('ir.model.data')
    stock_group = Group(ModelData.get_id('stock', 'group_stock'))
    for user in users:
        groups = [stock_group.id] if user.get('stock', True) else []
        User.create([{'name': user['login'], 'login': user['login'], 'password': user['password'],
                      'companies': [('add', [company.id])], 'company': company.id,
                      'groups': [('add', groups)] if groups else []}])

if __name__ == '__main__':
    sys.exit(main())
